#pragma once
// The agent page of the display column shows an agent company as one text block.

#include <QString>

namespace velmora {

class Recordset;

// The contact block of an AgentCompany row: five "label:value" lines joined
// by CR LF; a Null column leaves its label alone on its line.
QString AgentContactBlock(const Recordset &row);

} // namespace velmora
