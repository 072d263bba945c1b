#pragma once

#include "data/usenhas.h"

#include <QString>
#include <QStringList>

class IniFile;
class TFprincipal;

// The program's start-up, run in order before the event loop starts: settings, database,
// log-in, company, rights, date checks, working date, then the resident forms and the
// external programs. A refusal or a failure ends the program before the main window shows.
//
// The forms of later units are reached through the virtual steps below; each one's body
// is where that unit plugs in.
class TInicializacao
{
public:
    TInicializacao(TFprincipal *principal, const QStringList &argumentos);
    virtual ~TInicializacao() = default;

    // True when the main window is to be shown and the event loop run.
    bool Executar();
    // The program's exit code when Executar answered false.
    int codigoSaida() const { return m_codigoSaida; }

protected:
    // Schema upgrade, before the log-in.
    virtual void AtualizarBanco();
    // Moves the layouts lying in the program folder into "LayOuts"; true when done.
    virtual bool PreparaPastaLayouts();
    // The companies registry for a company without CNPJ. Answers whether the registry was
    // shown; *cnpj gets the CNPJ typed there when the form confirmed.
    virtual bool CompletarEmpresa(QString *cnpj);
    // The configuration form, after a connection-configuration error.
    virtual void AbrirConfiguracao();
    // The search forms that live until the program ends.
    virtual void CriarFormsResidentes();
    virtual void IniciarBotWhatsApp();
    virtual void IniciarBackup(const QString &porta);
    // Analysis-only mode: the gold analysis, shown modally.
    virtual void AbrirAnaliseOuro();

private:
    enum class Etapa { Continuar, Encerrar };

    Etapa etapasGuardadas();
    void lerConfiguracoes(IniFile &ini);
    Etapa carregarEmpresa();
    Etapa conferirDatas();
    void gravarUltimoAcesso();
    void garantirParametros();

    TFprincipal *m_principal; // not owned
    QStringList m_argumentos;
    int m_codigoSaida = 0;
    DatasAcesso m_datasLogin; // read by the log-in with the user's row
};

// The switch "-SENHADODIA": prints today's password of the day of the database that the
// settings of `pastaPrograma` name, and answers the exit code.
int ImprimirSenhaDoDia(const QString &pastaPrograma);
