#pragma once

#include <QString>

namespace creavelt {

class RunContext;

// The converters of this folder, one per export type. Each takes the chosen statement file.
void UnicreditXLS(RunContext& ctx, const QString& file);  // "UNICREDIT XLS"
void UnipolXLS(RunContext& ctx, const QString& file);  // "UNIPOL XLS"
void CredemCSV(RunContext& ctx, const QString& file);  // "CREDEM CSV"
void DonRizzoCSV(RunContext& ctx, const QString& file);  // "DON RIZZO CSV"
void SetefiXLS(RunContext& ctx, const QString& file);  // "SETEFI XLS"
void CrevalCSV(RunContext& ctx, const QString& file);  // "CREVAL CSV"
void MpsCSV(RunContext& ctx, const QString& file);  // "MPS EXPORT CSV"
void HbgXLS(RunContext& ctx, const QString& file);  // "HBG XLS"
void HbgTicketXLS(RunContext& ctx, const QString& file);  // "HBG TICKET XLS"
void SellaXLS(RunContext& ctx, const QString& file);  // "SELLA XLS"
void SanCataldoTXT(RunContext& ctx, const QString& file);  // "SAN CATALDO TXT"
void TalentoXLS(RunContext& ctx, const QString& file);  // "TALENTO XLS"
void MyPosXLS(RunContext& ctx, const QString& file);  // "MYPOS XLS"
void IntesaXLS(RunContext& ctx, const QString& file);  // "INTESA XLS"
void PosteCSV(RunContext& ctx, const QString& file);  // "BANCOPOSTA CSV"
void MPSXLS(RunContext& ctx, const QString& file);  // "MPS XLS"
void PayPalCSV(RunContext& ctx, const QString& file);  // "PAYPAL CSV"

// Whether the workbook members' layout table has a row for this key.
bool hasWorkbookLayout(const QString& key);

}  // namespace creavelt
