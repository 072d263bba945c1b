#pragma once

#include "registries/umodelomenu.h"
#include "registries/ucadastropadrao.h"
#include "registries/udireitosusuario.h"

class QCheckBox;
class QLineEdit;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

// Users and their access rights: one right per action of the ribbon, shown as a tree built
// from the menu model and kept in memory until the user is saved.
class TFOperador : public TFCadastroPadrao
{
    Q_OBJECT

public:
    explicit TFOperador(const ModeloMenu &modelo = ModeloMenuPrincipal(),
                        QWidget *parent = nullptr);

    // The tree's item data: the action's MENU (empty on groups) and its image.
    static constexpr int PapelMenu = Qt::UserRole;
    static constexpr int PapelImagem = Qt::UserRole + 1;
    enum Imagem { ImagemNegado = 0, ImagemLiberado = 1, ImagemGrupo = 2 };

    QLineEdit *DBEdit1 = nullptr;     // Codigo
    QLineEdit *eusuario = nullptr;    // Usuário
    QLineEdit *esenha = nullptr;      // Senha: never bound, never shows the stored hash
    QCheckBox *DBCheckBox1 = nullptr; // Ativo ?
    QCheckBox *DBCheckBox2 = nullptr; // Auditoria ?
    QTreeWidget *trvacessos = nullptr;
    QMenu *PopupAcessos = nullptr;
    QAction *MenuItem1 = nullptr; // Liberar tudo
    QAction *MenuItem2 = nullptr; // Bloquear tudo

    const DireitosUsuario &direitos() const { return m_direitos; }

    // Builds the rights tree of the record in hand; `recarregar` reads its rows again.
    void ListarMenu(bool recarregar);
    void trvacessosDblClick(QTreeWidgetItem *item);
    void LiberarTudo();
    void BloquearTudo();

protected:
    void depoisInserir() override;
    bool validar() override;
    QString codigoNovo() override;
    void antesGravar() override;
    void gravarDependentes(SaveTransaction &gravacao) override;
    void erroGravacao(const DatabaseError &erro) override;
    ColunasValores colunasExclusao() const override;
    bool permitirAlteracao(const QString &operacao) override;
    bool temLancamentos(const QString &codigo) override;
    QString tituloErroExclusao() const override;
    void depoisExcluir() override;
    void filtrarPesquisa(const QString &texto) override;
    void enterPesquisa() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFields();
    void definirTodos(const QString &acesso);
    void atualizarImagens();
    // Warns, focuses the name and answers false when another user has the name, letter case
    // and accents ignored (MesmoNomeUsuario), deleted users included.
    bool conferirNome();

    QList<NoDireitos> m_arvore;
    DireitosUsuario m_direitos;
    QString m_hashSenha; // of the password typed, made before the save
    bool m_iniciandoEdicao = false;
};
