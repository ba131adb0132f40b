#pragma once

#include <vector>

#include <QString>

#include "app/filetables/folder_alias.h"

namespace creavelt {

class RunContext;

// The converters of this folder, one per export type.
void MaestroPro(RunContext& ctx);  // "MAESTRO PRO"
void rxMSDE(RunContext& ctx);  // "rxMSDE"
void Dimer(RunContext& ctx);  // "DIMER"
void Wil2(RunContext& ctx);  // "MMB WIL"
void ProMEK(RunContext& ctx);  // "ProMEK"
void Norvane(RunContext& ctx);  // "NORVANE"
void Sisor(RunContext& ctx);  // "SISORDAW_TS"
void ProMEK_TS(RunContext& ctx);  // "ProMEK_TS"
void Tesmora(RunContext& ctx);  // "TESMORA"
void AdHoc(RunContext& ctx);  // "ADHOC"

// The tables "MAESTRO PRO" reads from a folder alias, with the indexes its queries walk:
// the documents in date and number order, each document's lines by rate.
std::vector<SourceTable> maestroProTables();

}  // namespace creavelt
