/*
 * Gives each test a real TMain over a Brevanta built in a fresh temporary folder, with its message
 * boxes and file dialog replaced by hooks that record into the fixture's fields. SetUp makes the
 * Brevanta, open makes and shows the window, and TearDown destroys the window before the Brevanta
 * it was built over.
 */
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "app/brevanta.h"
#include "app/dispatch/export_types.h"
#include "app/window/tmain.h"

namespace creavelt::testing {

struct Shown {
  MessageKind kind;
  QString text;
  QString detail;
};

// A real TMain over a fresh Brevanta in a temporary folder, with the message boxes and the
// file dialog replaced by recorders.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    brevanta_ = std::make_unique<Brevanta>(dir_.filePath(QStringLiteral("dati")));
  }
  void TearDown() override {
    window_.reset();
    brevanta_.reset();
  }

  // The default date keeps results independent of the clock; each call replaces any earlier
  // window.
  TMain& open(QDate today = QDate(2025, 1, 15)) {
    window_ = std::make_unique<TMain>(*brevanta_, today);
    window_->setMessageHook([this](MessageKind kind, const QString& text, const QString& detail) {
      shown_.push_back({kind, text, detail});
      // Runs while the message is being shown, so a test can act at that moment.
      if (duringMessage_) duringMessage_();
    });
    window_->setFileChooser([this](const ExportType& row) -> std::optional<QString> {
      chooserRows_.push_back(row.key);
      chooserFilters_.push_back(dialogFilterQt(row.dialog));
      return chosen_;
    });
    window_->show();
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    return *window_;
  }

  template <typename T>
  T* child(const char* name) {
    T* w = window_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  bool shown(const char* name) { return !child<QWidget>(name)->isHidden(); }

  // What the user does when picking an entry of a drop-down list.
  void pick(const char* listName, const QString& entry) {
    auto* list = child<QComboBox>(listName);
    const int index = list->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_GE(index, 0) << entry.toStdString();
    list->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt emits only for user choices, so it
    // is emitted here by hand.
    emit list->activated(index);
  }

  Config& config() { return brevanta_->config(); }

  QTemporaryDir dir_;
  std::unique_ptr<Brevanta> brevanta_;
  std::unique_ptr<TMain> window_;
  std::vector<Shown> shown_;
  std::function<void()> duringMessage_;
  std::optional<QString> chosen_;
  QStringList chooserRows_;
  QStringList chooserFilters_;
};

}  // namespace creavelt::testing
