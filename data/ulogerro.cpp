/*
 * Appends one entry per call to the system folder's log: a header line of time, terminal and user,
 * the message, the detail when present, numbered stack frames, then a blank separator line.
 */
#include "data/ulogerro.h"

#include "data/ufuncoes.h"
#include "platform/env/environment.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>

namespace
{

constexpr int MaximoQuadros = 20;

} // namespace

void GravarLogErro(const QString &mensagem, const QString &detalhe, const QStringList &pilha)
{
    QFile f(PastaSistema + QStringLiteral("LogErro.txt"));
    // When the file cannot be opened, the entry is dropped without an error.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    QTextStream s(&f);
    s << Environment::instance().now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) << "  "
      << NomeTerminal << "  " << NomeUsuario << '\n'
      << mensagem << '\n';
    if (!detalhe.isEmpty())
        s << detalhe << '\n';
    for (int i = 0; i < pilha.size() && i < MaximoQuadros; ++i)
        s << "  #" << i << ' ' << pilha[i] << '\n';
    s << '\n';
}
