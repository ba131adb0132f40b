#pragma once

#include <map>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace creavelt {

class Brevanta;

// The edit buffer of the settings record behind the window's bound controls. Typing changes
// only the buffer; post() stores the fields that differ from what was loaded, in one
// transaction. A buffer with no change is in "browse" state and post() writes nothing.
//
// A field may be bound to several controls (the export type has two lists): a change in one
// shows in the others. "Password" is bound like any field; Config keeps it in the secrets
// store, so the password only ever lives in the masked edit and the store.
class ConfigForm : public QObject {
  Q_OBJECT
 public:
  explicit ConfigForm(Brevanta& brevanta, QObject* parent = nullptr);

  void bind(const QString& field, QLineEdit* edit);
  void bind(const QString& field, QCheckBox* box);   // checked = "True"
  void bind(const QString& field, QComboBox* list);  // the entry's text; a value not listed shows no entry

  // Reads every bound field from the stored record and shows it.
  void load();
  // Reads again the fields the user has not changed (a run may have stored StringaSQL or Utente).
  void refresh();

  bool isModified() const;
  bool isModified(const QString& field) const;
  QString value(const QString& field) const;
  // A change made by the program, as if the user had made it.
  void setValue(const QString& field, const QString& value);

  // Stores the changed fields (throws RunError with the layer's message; the buffer then keeps
  // its changes). Returns whether anything was written.
  bool post();

 signals:
  void edited(const QString& field);

 private:
  struct Binding {
    QString field;
    QPointer<QWidget> widget;
  };
  void bindWidget(const QString& field, QWidget* w);
  void userChanged(const QString& field, const QString& value);
  void show(const QString& field);
  QString readStored(const QString& field) const;

  Brevanta& brevanta_;
  std::vector<Binding> bindings_;
  std::map<QString, QString> loaded_;
  std::map<QString, QString> current_;
  bool showing_ = false;
};

}  // namespace creavelt
