#include "app/uprincipal.h"

// Each form is wired to its action here, in one line, when its unit exists:
//   ligarPagina(QStringLiteral("actP002"), [] { return new TFpesqConta; });
//   ligarModal(QStringLiteral("actL006"), [](QWidget *dono) { return new TFlancremessaouro(dono);
//   });
// An action without a line is present and does nothing.
void TFprincipal::ligarFormularios() {}
