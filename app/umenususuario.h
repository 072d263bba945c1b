#pragma once

#include "registries/umodelomenu.h"

#include <QHash>
#include <QList>
#include <optional>

class QSqlDatabase;

// One row of USUARIO_ACESSOS as the rights check reads it.
struct DireitoUsuario {
    QString menu;
    QString acesso;
};

// The eight hidden rights copied into the global flags.
struct LiberacoesUsuario {
    bool delecaoLancamento = false;
    bool alteraDataLancamento = false;
    bool alteraDataOps = false;
    bool delecaoOps = false;
    bool milAbaixoMinimo = false;
    bool contaSemLimite = false;
    bool confidencialCliente = false;
    bool bloqueioBot = false;

    bool operator==(const LiberacoesUsuario &) const = default;
};

// What the rights change on the main window. An empty optional keeps the designed state.
struct EstadoMenus {
    bool usarRibbon = true;
    QHash<QString, bool> acaoHabilitada; // action name -> enabled
    LiberacoesUsuario liberacoes;
    // Ribbon mode: [tab], [tab][pane], [tab][pane][button].
    QList<std::optional<bool>> abaVisivel;
    QList<QList<std::optional<bool>>> painelVisivel;
    QList<QList<QList<std::optional<bool>>>> botaoVisivel;
    // Classic mode: [top menu][item].
    QList<QList<std::optional<bool>>> itemVisivel;
};

// The user's rights applied to the model. Names compare exactly, in letter case too.
EstadoMenus CalcularMenusUsuario(const ModeloMenu &modelo, bool usarRibbon,
                                 const QString &nomeUsuario, const QList<DireitoUsuario> &direitos);

// The rights rows of a user code, of every company. Throws DatabaseError.
QList<DireitoUsuario> LerDireitosUsuario(const QSqlDatabase &banco, const QString &codUsuario);
// Its statement, for preparing it ahead while the log-in window waits.
QString SqlDireitosUsuario();
