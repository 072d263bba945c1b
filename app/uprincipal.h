#pragma once

#include "app/umenususuario.h"
#include "platform/env/mainwindowactions.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class ActionProxy;
class QAction;
class QDialog;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QTimer;
class RibbonBar;
class RibbonButton;
class TabbedWorkArea;
class TFocusManager;

// The main window: ribbon or classic menu, company strip, tabbed work area and status bar.
// Every function of the system is one of its actions; a form's unit wires itself to its
// action with one of the ligar... calls in uprincipal_formularios.cpp. The forms reach the
// actions through MainWindowActions, which the first main window registers.
class TFprincipal : public QMainWindow, private MainWindowActions
{
    Q_OBJECT
public:
    explicit TFprincipal(QWidget *parent = nullptr);
    ~TFprincipal() override;

    using FabricaPagina = std::function<QWidget *()>;
    using FabricaModal = std::function<QDialog *(QWidget *dono)>;

    // The action opens the form as a page of the work area (the page's form when it is still
    // open) and stays hidden until the page closes.
    void ligarPagina(const QString &acao, FabricaPagina fabrica);
    // The action creates the form owned by the main window, shows it modally and frees it.
    void ligarModal(const QString &acao, FabricaModal fabrica);
    // The action runs its own routine.
    void ligarAcao(const QString &acao, std::function<void()> executar);

    QAction *acao(const QString &nome) const;
    // Runs the action's handler whatever the user's rights (the administrator's menu of the
    // gold analysis). A page opens in a window of its own when a modal window is open or the
    // main window is hidden (analysis-only mode), where the work area could not be seen; a
    // modal form opens owned by the modal window in front, over it.
    void executarAcaoDireta(const QString &nome);
    // Whether the user's rights enable the action. A hidden action reports itself disabled,
    // so the hidden rights are read here, not from the action.
    bool acaoHabilitada(const QString &nome) const;
    QList<QAction *> acoes() const { return m_acoes; }
    // The form open as the action's page, or nullptr.
    QWidget *paginaDaAcao(const QString &acao) const;
    // A classic-menu entry by its item name ("K004", "MenuItem20") or its action's name.
    ActionProxy *itemMenuClassico(const QString &nome) const;
    RibbonButton *botaoRibbon(int aba, int painel, int botao) const;

    // Chooses ribbon or classic menu and applies the logged-in user's rights.
    void Menus_usuario();
    // Applies a computed state; Menus_usuario reads the rights and calls it.
    void AplicarMenusUsuario(const EstadoMenus &estado);
    // The classic menu's "Auditoria" entry follows the user's audit right.
    void AjustarItemAuditoria();

    void AtualizarBarraStatus();
    QString textoPainelStatus(int painel) const;
    void setTextoPainelStatus(int painel, const QString &texto);
    void setNomeEmpresa(const QString &nome);
    void setLogoEmpresa(const QPixmap &logo);

    // Components named as the system names them.
    RibbonBar *RibbonMenu = nullptr;
    QMenuBar *MainMenu1 = nullptr;
    QMenuBar *MainMenu2 = nullptr;
    QMenu *PopupLiberacoes = nullptr;
    QFrame *Panel2 = nullptr;
    QLabel *lblEmpresa = nullptr;
    TabbedWorkArea *TDINoteBook1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QLabel *logoempresa = nullptr;
    QTimer *Timer2 = nullptr;
    TFocusManager *FocusManager = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // MainWindowActions, over the members above.
    bool actionEnabled(const QString &name) const override { return acaoHabilitada(name); }
    void triggerAction(const QString &name) override;
    void runActionUnchecked(const QString &name) override { executarAcaoDireta(name); }
    QString actionText(const QString &name) const override;
    void reloadMenus() override { Menus_usuario(); }
    void restyleMenus() override;

    struct Ligacao {
        FabricaPagina pagina;
        FabricaModal modal;
        std::function<void()> executar;
    };

    // The forms' wiring, one line per form (uprincipal_formularios.cpp).
    void ligarFormularios();
    void criarAcoes();
    void buildLayout();
    void montarRibbon();
    void montarMenus();
    void montarMenuPaginas();
    QMenuBar *montarMenuBar(const QList<MenuTopo> &menus, const QString &nome,
                            QList<QList<ActionProxy *>> *itens);
    void executarAcao(const QString &nome);
    void abrirPagina(const QString &nome, const FabricaPagina &fabrica);
    void abrirPaginaEmJanela(const QString &nome, const FabricaPagina &fabrica);
    void paginaFechada(QObject *form);
    void actSairExecute();
    void MenuItem20Click();
    void Timer2Timer();

    QList<QAction *> m_acoes;
    QHash<QString, QAction *> m_acaoPorNome;
    QHash<QString, bool> m_habilitadas;
    QHash<QString, Ligacao> m_ligacoes;
    QHash<QString, QPointer<QWidget>> m_paginas;
    QHash<QObject *, QString> m_acaoDaPagina;
    QList<QList<ActionProxy *>> m_itensClassico;
    QList<QList<ActionProxy *>> m_itensArquivo;
    QList<QLabel *> m_paineisStatus;
};

inline TFprincipal *Fprincipal = nullptr;
