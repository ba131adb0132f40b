/*
 * Loads the toolkit's Italian base translation from its installed translations folder and installs
 * it for the whole application, which owns the translator.
 */
#include "app/window/italian.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace creavelt {

bool useItalianToolkitTexts(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

}  // namespace creavelt
