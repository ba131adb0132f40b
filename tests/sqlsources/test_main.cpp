// FT.PDF is painted with QPainter, which needs a GUI application (offscreen in tests); the
// PostgreSQL server the tests share is stopped when they end.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "pg_server.h"

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  creavelt::test::PgServer::stopInstance();
  return rc;
}
