#pragma once

#include <QString>

class IniFile;

// The workstation's settings file "ConfLocais.ini" as start-up reads it once into memory.
// Later readers open the file by name through the INI routines.

inline const QString SecaoBaseDados = QStringLiteral("BASEDADOS");
inline const QString SecaoFtp = QStringLiteral("FTP");

// In-memory copies of section BASEDADOS
inline QString ConfBase;
inline QString ConfIP;
inline QString PastaRelNotas;
inline QString PastaVersoes;
inline QString ConfPesquisa;
inline QString SomenteAnalise = QStringLiteral("N");
inline QString ImprimirRecTrfTexto;
inline QString AtualizaInicializador;
inline QString UtilizaMenuRibbon = QStringLiteral("S");
inline QString AnalizeConfirmaImpressao;
inline QString IniciaBackup = QStringLiteral("N");
inline QString IniciaBotWhatsApp = QStringLiteral("N");
inline int StyleRibbon = 0;

// Backup-upload settings of section FTP: loaded, used by no operation.
struct ConfiguracaoFtp {
    bool enviaFtp = true;
    bool enviaFtpQuorvia = true;
    QString servidor, porta, usuario, senha, pastaClienteFtp;
};
inline ConfiguracaoFtp ConfFtp;

// Database location; the defaults are the program folder's "Dados.FDB" and the local machine.
QString LerBaseDados(const IniFile &ini);
QString LerIpServidor(const IniFile &ini);
// Writes IMPRIMIRANALIZETEXTO = "S" when the key is absent.
void GarantirImprimirAnalizeTexto(IniFile &ini);
// Reads the remaining keys of BASEDADOS into the globals.
void LerConfiguracoesBaseDados(const IniFile &ini);
// Reads section FTP; the built-in upload account comes from the settings, never the code.
void LerConfiguracoesFtp(const IniFile &ini);
