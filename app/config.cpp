/*
 * Reads and writes the single-row Config table, typing each column from a fixed field list.
 * Lookups go through field(), which matches names without regard to case and returns a pointer
 * into that static list. text, flag and integer each query the stored row afresh, while set
 * converts its input by field type before a single UPDATE. The name Password never reaches the
 * table and goes to the secrets store instead, as does the password part of StringaSQL, which set
 * splits off and connectionString appends back.
 */
#include "app/config.h"

#include "app/secrets.h"
#include "app/sql.h"
#include "base/number.h"
#include "base/run_error.h"

namespace creavelt {

// Built on the first call; field() returns pointers into this vector, and they stay valid for the
// rest of the program.
const std::vector<FieldDef>& Config::fields() {
  using T = FieldType;
  static const std::vector<FieldDef> f = {
      {"Utente", T::Text},          {"Modello", T::Text},           {"Percorso", T::Text},
      {"Attivita_F", T::Text},      {"Attivita_N", T::Text},        {"Protocollo", T::Text},
      {"CausaleIncasso", T::Text},  {"StringaSQL", T::Text},        {"Pagato", T::Logical},
      {"Mail", T::Text},            {"User", T::Text},              {"Server", T::Text},
      {"Porta", T::Integer},        {"Autenticazione", T::Logical}, {"SSL", T::Logical},
      {"Invio", T::Logical},        {"CertificatoCA", T::Text},     {"ContoIvaDefault", T::Text},
      {"ContoRitenuta", T::Text},   {"CodiceIvaRitenuta", T::Text},
  };
  return f;
}

const FieldDef* Config::field(QStringView name) {
  for (const auto& f : fields()) {
    if (f.name.compare(name, Qt::CaseInsensitive) == 0) return &f;
  }
  return nullptr;
}

bool Config::isSecret(QStringView name) { return name.compare(u"Password", Qt::CaseInsensitive) == 0; }

Config::Config(QSqlDatabase db, Secrets& secrets) : db_(std::move(db)), secrets_(secrets) {}

namespace {

// Secrets key under which the password part of StringaSQL is stored.
const QString kConnectionSecret = QStringLiteral("stringasql");

bool isStringaSql(const FieldDef& f) { return f.name == u"StringaSQL"; }

// Splits the password keyword out of a "key=value;key=value" connection string. Values may
// be quoted with "..." or {...} and then hold ";". Returns {string without it, the
// "Password=..." part itself}; a text without such a keyword comes back whole.
std::pair<QString, QString> splitPassword(const QString& text) {
  QStringList kept;
  QString secret;
  qsizetype i = 0;
  // Walks the text part by part, each part ending at a ';' outside quotes. Example:
  // "Driver=X;Pwd={a;b};Db=Y" splits into "Driver=X", "Pwd={a;b}" and "Db=Y", and returns
  // {"Driver=X;Db=Y", "Pwd={a;b}"}.
  while (i < text.size()) {
    qsizetype end = i;
    const qsizetype eq = text.indexOf(u'=', i);
    if (eq >= 0) {
      qsizetype v = eq + 1;
      while (v < text.size() && text[v] == u' ') ++v;
      // A value whose first non-space character is a double quote, single quote or '{' is scanned
      // to its matching close, so ';' inside it is not a separator; an unclosed quote runs to the
      // end of the text.
      if (v < text.size() && (text[v] == u'"' || text[v] == u'{' || text[v] == u'\'')) {
        const QChar close = text[v] == u'{' ? u'}' : text[v];
        const qsizetype c = text.indexOf(close, v + 1);
        end = c < 0 ? text.size() : c + 1;
      }
    }
    end = text.indexOf(u';', end);
    if (end < 0) end = text.size();
    const QString part = text.mid(i, end - i);
    const QString key = part.section(u'=', 0, 0).trimmed().toLower();
    // A part counts only if it has '=' and its key, trimmed and lowercased, is password or pwd; a
    // later such part overwrites an earlier one.
    if (part.contains(u'=') && (key == u"password" || key == u"pwd")) {
      secret = part.trimmed();
    } else {
      kept << part;
    }
    i = end + 1;
  }
  // Without a password the text comes back unchanged, trailing ';' included.
  if (secret.isEmpty()) return {text, {}};
  while (!kept.isEmpty() && kept.last().trimmed().isEmpty()) kept.removeLast();
  return {kept.join(u';'), secret};
}

RunError unknownField(QStringView name) {
  return RunError(QStringLiteral("Campo di configurazione sconosciuto: %1").arg(name));
}
}  // namespace

// The column name comes from the field list, never from the caller; the first row is read.
QVariant Config::raw(const FieldDef& f) const {
  return scalarSql(db_, QStringLiteral("SELECT \"%1\" FROM Config LIMIT 1").arg(f.name));
}

QString Config::text(QStringView name) const {
  // Checked before the field lookup, since Password has no column.
  if (isSecret(name)) return secrets_.read(Secrets::kSmtpPassword);
  const FieldDef* f = field(name);
  if (!f) throw unknownField(name);
  const QVariant v = raw(*f);
  switch (f->type) {
    case FieldType::Logical: return v.toInt() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Integer: return v.isNull() ? QStringLiteral("0") : QString::number(v.toLongLong());
    default: return v.toString();
  }
}

bool Config::flag(QStringView name) const {
  const FieldDef* f = field(name);
  if (!f) throw unknownField(name);
  return raw(*f).toInt() != 0;
}

int Config::integer(QStringView name) const {
  const FieldDef* f = field(name);
  if (!f) throw unknownField(name);
  const QVariant v = raw(*f);
  if (f->type == FieldType::Integer) return v.toInt();
  // A non-integer field is parsed as a whole number, and anything that does not parse gives 0.
  return static_cast<int>(parseWholeNumber(v.toString()).value_or(0));
}

void Config::set(QStringView name, const QString& value) {
  if (isSecret(name)) {
    secrets_.write(Secrets::kSmtpPassword, value);
    return;
  }
  const FieldDef* f = field(name);
  if (!f) throw unknownField(name);
  QVariant stored;
  switch (f->type) {
    case FieldType::Logical: {
      const QString v = value.trimmed().toLower();
      // "TRUE" or " 1 " stores 1; an empty value stores 0; any other text is rejected.
      if (v == u"true" || v == u"1") stored = 1;
      else if (v == u"false" || v == u"0" || v.isEmpty()) stored = 0;
      else throw RunError(QStringLiteral("Il campo %1 accetta solo True o False.").arg(f->name));
      break;
    }
    case FieldType::Integer: {
      const auto n = parseWholeNumber(value);
      // Blank input stores 0; non-blank input that does not parse is rejected.
      if (!n && !value.trimmed().isEmpty())
        throw RunError(QStringLiteral("Il campo %1 accetta solo un numero intero.").arg(f->name));
      stored = static_cast<qlonglong>(n.value_or(0));
      break;
    }
    default: stored = value.isNull() ? QStringLiteral("") : value;  // an empty text, never NULL
  }
  if (isStringaSql(*f)) {
    // A new password replaces the stored one; a connection string typed without one (the
    // page shows it without) keeps it; a file path in its place drops it.
    const auto [rest, password] = splitPassword(value);
    // Example: "Driver=X;Pwd=s" saves "Pwd=s" as the secret and "Driver=X" in the table;
    // "Driver=X" alone keeps the old secret because rest contains '='; a plain path writes an
    // empty secret.
    if (!password.isEmpty() || !rest.contains(u'=')) secrets_.write(kConnectionSecret, password);
    stored = rest;
  }
  execSql(db_, QStringLiteral("UPDATE Config SET \"%1\" = ?").arg(f->name), {stored});
}

QString Config::connectionString() const {
  // StringaSQL is in the field list, so this lookup is never null.
  QString text = raw(*field(u"StringaSQL")).toString();
  const QString password = secrets_.read(kConnectionSecret);
  if (password.isEmpty()) return text;
  // Joins the parts with a single ';': a stored "Driver=X" and a secret "Pwd=s" give
  // "Driver=X;Pwd=s".
  if (!text.isEmpty() && !text.endsWith(u';')) text += u';';
  return text + password;
}

void Config::setFlag(QStringView name, bool value) { set(name, value ? QStringLiteral("True") : QStringLiteral("False")); }

void Config::create(QSqlDatabase db, const QString& defaultOutputFolder) {
  QStringList cols;
  for (const auto& f : fields()) {
    const bool numeric = f.type == FieldType::Logical || f.type == FieldType::Integer;
    // Numeric columns default to 0 and text columns to '', so reads never see NULL.
    cols << QStringLiteral("\"%1\" %2").arg(f.name, numeric ? "INTEGER NOT NULL DEFAULT 0" : "TEXT NOT NULL DEFAULT ''");
  }
  execSql(db, QStringLiteral("CREATE TABLE IF NOT EXISTS Config (%1)").arg(cols.join(", ")));
  // The row is inserted only into an empty table, so calling create again adds no duplicate.
  if (scalarSql(db, "SELECT COUNT(*) FROM Config").toInt() == 0) {
    execSql(db, "INSERT INTO Config (Modello, Percorso, Porta) VALUES (?, ?, ?)",
            {QStringLiteral("FATTURE SDI"), defaultOutputFolder, 25});
  }
}

}  // namespace creavelt
