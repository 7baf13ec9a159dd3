#pragma once
// The editing commands of the main window. Each runs one click of its button:
// asks through the message boxes and the input dialog, writes the database in
// one transaction, then updates the lists and the display.

namespace velmora {

class EditView;

void AddRecord(EditView &f);        // 新增: a value for the selected subject tab
void UpdateRecord(EditView &f);     // 修改 / 保存: the selected value, agent contacts or section text
void DeleteRecord(EditView &f);     // 删除: the selected entry, or the whole product
void ClearDatabase(EditView &f);    // 清空: every row of the nine data tables, after asking
void CompressDatabase(EditView &f); // 压缩: compacts the file in place, keeping a backup
void CorrectCode(EditView &f);      // 更正拼音码: the pinyin code of the selected name (see namecode.h)

} // namespace velmora
