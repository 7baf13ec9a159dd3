#pragma once
// Finding products by pinyin code (拼音码): a query text of Latin letters and
// digits only, without wildcards, also finds the values whose code begins
// with it (`amxl` finds 阿莫西林).

#include "module1.h"

namespace velmora {

// What a code query searches: the products' own names or the values they link to.
enum class CodeSubject { TradeName, CommonName, ChineseKind, Manufacturer, Agent };

// Whether a query text is a pinyin code: ASCII letters and digits only.
bool IsPinyinCode(const QString &text);

// The products whose subject value matches the text as the LIKE query does, or
// has a pinyin code (computed or corrected) beginning with it, in pinyin
// order: ProductName, Pro_ID. Every value matching as LIKE has a code equal to
// the text folded (see pinyin.h), so the codes' indexes find them; a row not
// yet given its key is matched with LIKE.
QuerySql ProductsByCode(CodeSubject subject, const QString &text);

} // namespace velmora
