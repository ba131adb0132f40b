#pragma once

#include <QString>

#include "app/export_types.h"

namespace creavelt {

class RunContext;

// The code an export type runs. Bank converters take the chosen statement file; the others
// read what they need from the settings and the selection.
struct Converter {
  void (*run)(RunContext&) = nullptr;
  void (*runFile)(RunContext&, const QString&) = nullptr;
};

// The converter of a row of exportTypes(): the one place that knows every converter (it sits
// above the converter folders, so the rows themselves stay below them).
const Converter& converterOf(const ExportType& row);

}  // namespace creavelt
