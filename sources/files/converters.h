#pragma once

#include <QString>

namespace creavelt {

class RunContext;

// The converters of this folder, one per export type.
void Danea(RunContext& ctx);  // "DANEA"
void Quillar(RunContext& ctx);  // "WREV OM"
void Agricola(RunContext& ctx);  // "TS GAMMA"
void Wincar(RunContext& ctx);  // "WINCAR"
void Ortelva(RunContext& ctx);  // "EXCEL"
void Polivalente(RunContext& ctx);  // "EXCEL"
void Excel2(RunContext& ctx);  // "Excel 2.0"
void WindentXML(RunContext& ctx);  // "Windent XML"
void Darvet(RunContext& ctx);  // "DARVET"
void Buffetti(RunContext& ctx);  // "BUFFETTI XLS"

}  // namespace creavelt
