#pragma once
// Pieces the main window's files share.

#include <QString>

namespace velmora {

class Recordset;

// The product's agent companies with their ids, for Pro_ID = ?; the value
// list of the 代理商 tab and the display's agent page both use it.
extern const QString kAgentsOfProduct;

// The contact block of an AgentCompany row: five "label:value" lines joined
// by CR LF; a Null column leaves its label alone on its line.
QString AgentContactBlock(const Recordset &row);

} // namespace velmora
