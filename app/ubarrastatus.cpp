#include "app/ubarrastatus.h"

#include "data/ufuncoes.h"

namespace
{

constexpr qint64 MsPorDia = 86400000;

} // namespace

QString SaudacaoDoHorario(const QTime &hora)
{
    // The boundaries are fractions of the day (0.5 and 0.7504); compared in whole
    // milliseconds so that the exact boundary instants fall on the right side.
    const qint64 ms = hora.msecsSinceStartOfDay();
    if (ms * 10 <= MsPorDia * 5)
        return QStringLiteral("Bom dia!");
    if (ms * 10000 <= MsPorDia * 7504)
        return QStringLiteral("Boa tarde!");
    return QStringLiteral("Boa noite!");
}

QString DataPorExtenso(const QDate &data)
{
    // Qt counts Monday as 1; the system counts Sunday as 1.
    return DiaSemana(data.dayOfWeek() % 7 + 1) + QLatin1Char(' ') +
           QStringLiteral("%1").arg(data.day(), 2, 10, QLatin1Char('0')) + QStringLiteral(" de ") +
           NomeMes(data.month()) + QStringLiteral(" de ") + QString::number(data.year());
}

QString TextoDataLancamento(const QDate &dataLancamento)
{
    return QStringLiteral("Data Lanc. ") + FormataData(dataLancamento);
}

TextosBarraStatus MontarBarraStatus(const QDateTime &agora, const QDate &dataLancamento)
{
    return {SaudacaoDoHorario(agora.time()), DataPorExtenso(agora.date()),
            agora.time().toString(QStringLiteral("HH:mm:ss")), TextoDataLancamento(dataLancamento)};
}

QDate DataLancamentoAposTimer(const QString &nomeUsuario, bool alteraDataOpsHabilitada,
                              const QDate &dataLancamento, const QDate &hoje)
{
    if (nomeUsuario != QLatin1String("ADMIN") && !alteraDataOpsHabilitada &&
        FormataData(dataLancamento) != FormataData(hoje))
        return hoje;
    return dataLancamento;
}
