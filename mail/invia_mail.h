#pragma once

#include <QStringList>

namespace creavelt {

class RunContext;

// Mails the run's files (full paths, in attachment order) to the addresses of the setting
// Mail, with the SMTP settings of Config and the password of the secrets store. Reports its
// own outcome through the run context: "Messaggio di posta correttamente inviato." or
// "Errore. Messaggio di posta non inviato." with the cause as the message's detail. Never
// throws: a mail that fails does not stop the run. Returns whether the mail was sent.
bool InviaMail(RunContext& ctx, const QStringList& attachmentPaths);

}  // namespace creavelt
