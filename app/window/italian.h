#pragma once

class QCoreApplication;

namespace creavelt {

// Makes the toolkit's own texts Italian (file and folder dialogs, the standard buttons of
// message boxes), whatever the host's locale. Numbers and dates are not the locale's business:
// the program writes them Italian on its own. Returns false when the toolkit's Italian
// translations are not installed (the texts then stay English).
bool useItalianToolkitTexts(QCoreApplication& app);

}  // namespace creavelt
