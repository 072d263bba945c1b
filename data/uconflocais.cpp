/*
 * Copies the database and FTP sections of the local INI file into program-wide settings. Each key
 * falls back to its own default; folders default to paths under PastaSistema and most flags to "S"
 * or "N". GarantirImprimirAnalizeTexto has to run before LerConfiguracoesBaseDados for the value
 * it writes to be read.
 */
#include "data/uconflocais.h"

#include "data/ufuncoes.h"
#include "platform/ini/inifile.h"

namespace {
// Reads one key of the database section, passing padrao to IniFile::value as its default.
QString texto(const IniFile &ini, const char *chave, const QString &padrao)
{
    return ini.value(SecaoBaseDados, QLatin1String(chave), padrao);
}
} // namespace

QString LerBaseDados(const IniFile &ini)
{
    // With no BASE key, the file Dados.FDB in PastaSistema.
    return texto(ini, "BASE", PastaSistema + QStringLiteral("Dados.FDB"));
}

QString LerIpServidor(const IniFile &ini)
{
    // Absent or empty: the embedded engine on the file BASE (no server to reach).
    return texto(ini, "IP", QString()).trimmed();
}

void GarantirImprimirAnalizeTexto(IniFile &ini)
{
    // Only an absent key is written, so a value the file already holds, even "N", is kept; the
    // file is saved only in that case.
    if (!ini.contains(SecaoBaseDados, QStringLiteral("IMPRIMIRANALIZETEXTO"))) {
        ini.setValue(SecaoBaseDados, QStringLiteral("IMPRIMIRANALIZETEXTO"),
                     QStringLiteral("S"));
        ini.save();
    }
}

// The flags are kept as "S"/"N" text; the two numeric keys default to 0.
void LerConfiguracoesBaseDados(const IniFile &ini)
{
    const QString n = QStringLiteral("N"), s = QStringLiteral("S");
    ConfBase = LerBaseDados(ini);
    ConfIP = LerIpServidor(ini);
    PastaLayouts = texto(ini, "LAYOUTS", PastaSistema + QStringLiteral("LayOuts/"));
    PastaRelNotas = texto(ini, "RELNOTAS", PastaSistema + QStringLiteral("relnotas/"));
    PastaVersoes = texto(ini, "VERSOES", PastaSistema + QStringLiteral("versoes/"));
    ConfPesquisa = texto(ini, "PESQUISA", QString());
    SomenteAnalise = texto(ini, "SOMENTEANALISE", n);
    ImprimirAnalizeTexto = texto(ini, "IMPRIMIRANALIZETEXTO", n);
    ImprimirOpsTexto = texto(ini, "IMPRIMIROPSTEXTO", n);
    ImprimirRecCtaTexto = texto(ini, "IMPRIMIRRECCTATEXTO", n);
    ImprimirRecTrfTexto = texto(ini, "IMPRIMIRRECTRFTEXTO", n);
    AtualizaInicializador = texto(ini, "ATUALIZAINICIALIZADOR", n);
    UtilizaMenuRibbon = texto(ini, "UTILIZAMENURIBBON", s);
    ImpPadraoNao = texto(ini, "IMPPADRAONAO", s);
    AnalizeConfirmaImpressao = texto(ini, "ANALIZECONFIRMAIMPRESSAO", s);
    ImpressoraGraficaPadrao = ini.integer(SecaoBaseDados, QStringLiteral("IMPRESSORAGRAFICAPADRAO"), 0);
    IniciaBackup = texto(ini, "INICIABACKUP", n);
    IniciaBotWhatsApp = texto(ini, "INICIABOTWHATSAPP", n);
    StyleRibbon = ini.integer(SecaoBaseDados, QStringLiteral("STYLERIBBON"), 0);
}

void LerConfiguracoesFtp(const IniFile &ini)
{
    // Both flags default to true, so a file without these keys uses the maker's account and leaves
    // the server fields empty.
    ConfFtp.enviaFtp = ini.boolean(SecaoFtp, QStringLiteral("ENVIAFTP"), true);
    ConfFtp.enviaFtpQuorvia = ini.boolean(SecaoFtp, QStringLiteral("ENVIAFTPQUORVIA"), true);
    ConfFtp.pastaClienteFtp = ini.value(SecaoFtp, QStringLiteral("PASTACLIENTEFTP"));
    // The server, port, user and password are read from the file only when the maker's account is
    // off.
    if (!ConfFtp.enviaFtpQuorvia) {
        ConfFtp.servidor = ini.value(SecaoFtp, QStringLiteral("SERVIDOR"));
        ConfFtp.porta = ini.value(SecaoFtp, QStringLiteral("PORTA"));
        ConfFtp.usuario = ini.value(SecaoFtp, QStringLiteral("USUARIO"));
        ConfFtp.senha = ini.value(SecaoFtp, QStringLiteral("SENHA"));
    } else {
        // The maker's upload account has no value of its own here; its port is fixed.
        ConfFtp.servidor.clear();
        ConfFtp.porta = QStringLiteral("21");
        ConfFtp.usuario.clear();
        ConfFtp.senha.clear();
    }
}
