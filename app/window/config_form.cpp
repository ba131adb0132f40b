/*
 * Keeps two maps per bound field: the value last read from the stored record (loaded_) and the
 * value being edited (current_). A field counts as changed when the two differ. Control signals go
 * to userChanged, which updates current_ and redraws every control bound to that field through
 * show(). post() writes the differing fields in one Transaction and then reads them back, so both
 * maps agree again.
 */
#include "app/window/config_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "app/brevanta.h"
#include "app/sql.h"

namespace creavelt {

namespace {
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");
}  // namespace

ConfigForm::ConfigForm(Brevanta& brevanta, QObject* parent) : QObject(parent), brevanta_(brevanta) {}

void ConfigForm::bindWidget(const QString& field, QWidget* w) {
  bindings_.push_back({field, w});
  // A field bound to a second control keeps the values it already holds; a new field starts empty
  // until load() reads it.
  if (!loaded_.count(field)) {
    loaded_[field] = QString();
    current_[field] = QString();
  }
}

void ConfigForm::bind(const QString& field, QLineEdit* edit) {
  bindWidget(field, edit);
  connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) { userChanged(field, text); });
}

void ConfigForm::bind(const QString& field, QCheckBox* box) {
  bindWidget(field, box);
  connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
    // show() calls setChecked, which also emits toggled; showing_ keeps that echo from counting as
    // a user change.
    if (!showing_) userChanged(field, on ? kTrue : kFalse);
  });
}

void ConfigForm::bind(const QString& field, QComboBox* list) {
  bindWidget(field, list);
  // activated comes only from a user's choice, not from the setCurrentIndex call in show(), so no
  // showing_ guard is needed here.
  connect(list, &QComboBox::activated, this, [this, field, list](int index) {
    if (index >= 0) userChanged(field, list->itemText(index));
  });
}

QString ConfigForm::readStored(const QString& field) const { return brevanta_.config().text(field); }

void ConfigForm::load() {
  for (auto& [field, value] : loaded_) {
    value = readStored(field);
    current_[field] = value;
    show(field);
  }
}

void ConfigForm::refresh() {
  for (auto& [field, value] : loaded_) {
    // A field the user has edited keeps its edited value; only unchanged fields take what a run
    // may have stored since.
    if (current_[field] != value) continue;
    value = readStored(field);
    current_[field] = value;
    show(field);
  }
}

bool ConfigForm::isModified() const {
  for (const auto& [field, value] : loaded_) {
    if (current_.at(field) != value) return true;
  }
  return false;
}

bool ConfigForm::isModified(const QString& field) const {
  const auto it = loaded_.find(field);
  return it != loaded_.end() && current_.at(field) != it->second;
}

QString ConfigForm::value(const QString& field) const {
  const auto it = current_.find(field);
  return it == current_.end() ? readStored(field) : it->second;
}

void ConfigForm::setValue(const QString& field, const QString& value) {
  if (!loaded_.count(field)) {
    // A field first touched here gets its stored value as its baseline, so isModified and post()
    // see the change.
    loaded_[field] = readStored(field);
  }
  current_[field] = value;
  show(field);
  emit edited(field);
}

void ConfigForm::userChanged(const QString& field, const QString& value) {
  current_[field] = value;
  show(field);  // the other controls of the same field
  emit edited(field);
}

void ConfigForm::show(const QString& field) {
  const QString& value = current_[field];
  showing_ = true;
  for (const Binding& b : bindings_) {
    if (b.field != field || !b.widget) continue;
    if (auto* edit = qobject_cast<QLineEdit*>(b.widget)) {
      if (edit->text() != value) edit->setText(value);
    } else if (auto* box = qobject_cast<QCheckBox*>(b.widget)) {
      box->setChecked(value == kTrue);
    } else if (auto* list = qobject_cast<QComboBox*>(b.widget)) {
      // findText gives -1 for a value that is not listed, which leaves the list with no current
      // entry.
      list->setCurrentIndex(list->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
  }
  showing_ = false;
}

bool ConfigForm::post() {
  std::vector<QString> changed;
  for (const auto& [field, value] : loaded_) {
    if (current_[field] != value) changed.push_back(field);
  }
  if (changed.empty()) return false;
  {
    // If a set() throws, commit() is not reached and loaded_ and current_ stay as they were, so
    // the edits remain pending.
    Transaction tx(brevanta_.db());
    for (const QString& field : changed) brevanta_.config().set(field, current_[field]);
    tx.commit();
  }
  for (const QString& field : changed) {
    loaded_[field] = readStored(field);
    current_[field] = loaded_[field];
    show(field);
  }
  return true;
}

}  // namespace creavelt
