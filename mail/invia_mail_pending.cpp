// Mail delivery is not part of this build yet: a run that asks for it says so and goes on.

#include "app/run_context.h"
#include "mail/invia_mail.h"

namespace creavelt {

bool InviaMail(RunContext& ctx, const QStringList&) {
  ctx.warning(QStringLiteral("Invio posta non disponibile."));
  return false;
}

}  // namespace creavelt
