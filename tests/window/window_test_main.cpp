// The window tests need one QApplication for the whole binary (offscreen platform).
#include <QApplication>
#include <gtest/gtest.h>

#include "app/window/italian.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (CTest's discovery) runs without the test environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // As the program does at start: the toolkit's dialogs and buttons speak Italian.
  creavelt::useItalianToolkitTexts(app);
  return RUN_ALL_TESTS();
}
