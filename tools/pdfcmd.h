#pragma once
#include <QStringList>

namespace velmora::tool {

// velmora-db pdf FILE PRODUCT OUT.pdf [--form 剂型]: writes the monograph of
// PRODUCT (a Pro_ID or an exact trade name) as PDF, every dosage form or the
// one named. Needs a QGuiApplication. Returns the exit code; a failure is one
// line on stderr and leaves no OUT.pdf behind.
int Pdf(const QStringList &args);

} // namespace velmora::tool
