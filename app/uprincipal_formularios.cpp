/*
 * Records, for each form of the system, how its action opens it: as a work-area page built by a
 * factory with no arguments, as a modal dialog built with its owner passed in, or as a plain
 * routine. The lambdas only build and set up the form; ligarPagina and ligarModal in the main
 * window decide when they run, who owns the result and when it is freed. Some modal factories set
 * fields on the new form (tipo3, tipo4, cotacaoanalise) before returning it, so those values are
 * in place before the form is shown.
 */
#include "app/uprincipal.h"
#include "app/uprogramasexternos.h"
#include "payment_orders/upesqop.h"
#include "payment_orders/upesqopsliquidacao.h"
#include "postings/ufrentecaixa.h"
#include "postings/ulancclientes.h"
#include "postings/ulancdespesas.h"
#include "postings/ulancfuncionarios.h"
#include "postings/ulancremessaouro.h"
#include "registries/ucontasrestritas.h"
#include "postings/uanalize.h"
#include "postings/uanalizedeletado.h"
#include "postings/uanlizecotacao.h"
#include "postings/udeletaticket.h"
#include "postings/ufanalize_movimento.h"
#include "postings/ufanaliselacavulco.h"
#include "postings/ureimprimeanalizeouro.h"
#include "registries/uauditoria.h"
#include "registries/uconfigurar.h"
#include "registries/udespesa.h"
#include "registries/uempresa.h"
#include "registries/uoperador.h"
#include "registries/uparametros.h"
#include "registries/upessoa.h"
#include "registries/usequencias.h"
#include "registries/utrocasenha.h"
#include "statements/uapuracaocontas.h"
#include "statements/ucontaclientes.h"
#include "statements/upesqcaixaouro.h"
#include "statements/upesqconta.h"
#include "statements/upesqcontacliente.h"
#include "statements/upesqcontaDespesas.h"
#include "statements/upesqcontafuncionarios.h"
#include "statements/upesquisaentradaouro.h"
#include "statements/upesquisaentradaourosaldos.h"
#include "statements/ufestatiscacliente.h"
#include "statements/urelcontalancdata.h"
#include "whatsapp/uwappcontato.h"

// Each form is wired to its action here, in one line, when its unit exists:
//   ligarPagina(QStringLiteral("actP002"), [] { return new TFpesqConta; });
//   ligarModal(QStringLiteral("actL006"), [](QWidget *dono) { return new TFlancremessaouro(dono);
//   });
// An action without a line is present and does nothing.
void TFprincipal::ligarFormularios()
{
    // Page factories get no owner: the work area, or a window of its own, takes the page. The
    // action stays hidden while its page is open, so one action has one page at a time.
    ligarPagina(QStringLiteral("actC002"), [] { return new TFOperador; });
    ligarPagina(QStringLiteral("actC003"), [] { return new TFCliente; });
    ligarPagina(QStringLiteral("actC004"), [] { return new TFFuncionario; });
    ligarPagina(QStringLiteral("actC005"), [] { return new TFFornecedor; });
    ligarPagina(QStringLiteral("actC006"), [] { return new TFempresa; });
    ligarPagina(QStringLiteral("actC007"), [] { return new TFDespesa; });
    // dono is the main window or, through executarAcaoDireta, the modal window in front. The form
    // is built with it as parent so that it opens over that window.
    ligarModal(QStringLiteral("actL002"), [](QWidget *dono) {
        auto *form = new TFlancClientes(dono);
        form->setWindowTitle(QStringLiteral("Lancamento de Clientes"));
        // tipo3 and tipo4 are set after construction and before ligarModal shows the form. The
        // clients' posting sets "C" for both, the employees' form sets only tipo3 ("F"), and the
        // expenses' form sets "D" and "C".
        form->tipo3 = QStringLiteral("C");
        form->tipo4 = QStringLiteral("C");
        return form;
    });
    ligarModal(QStringLiteral("actL003"), [](QWidget *dono) {
        auto *form = new TFlancfuncionarios(dono);
        form->setWindowTitle(QStringLiteral("Lancamento de Funcionarios"));
        form->tipo3 = QStringLiteral("F");
        return form;
    });
    ligarModal(QStringLiteral("actL004"), [](QWidget *dono) {
        auto *form = new TFlancDespesas(dono);
        form->setWindowTitle(QStringLiteral("Lancamento de Despesas"));
        form->tipo3 = QStringLiteral("D");
        form->tipo4 = QStringLiteral("C");
        return form;
    });
    // The form comes from its own static Criar, not from new, so whatever Criar prepares is done
    // before the dialog is shown.
    ligarModal(QStringLiteral("actL006"),
               [](QWidget *dono) { return TFlancremessaouro::Criar(dono); });
    ligarPagina(QStringLiteral("actK004"), [] { return new TFauditoria; });
    ligarPagina(QStringLiteral("actL014"), [] { return new TFfrentecaixa; });
    ligarModal(QStringLiteral("actK005"), [](QWidget *dono) { return new Tfsequencias(dono); });
    ligarModal(QStringLiteral("actK008"), [](QWidget *dono) { return new TFconfigurar(dono); });
    // Pages and modals are mixed freely; the kind of wiring alone decides how an action opens its
    // form, whatever its prefix (actL005 is a page, actL006 a modal).
    ligarPagina(QStringLiteral("actL005"), [] { return new TFrmPesqOP; });
    ligarPagina(QStringLiteral("actP002"), [] { return new TFpesqConta; });
    ligarPagina(QStringLiteral("actP003"), [] { return new TFpesqcontacliente; });
    ligarPagina(QStringLiteral("actP006"), [] { return new TFpesqcaixaouro; });
    ligarPagina(QStringLiteral("actP004"), [] { return new TFpesqcontafuncionarios; });
    ligarPagina(QStringLiteral("actP005"), [] { return new TFpesqcontaDespesas; });
    ligarPagina(QStringLiteral("actR009"), [] { return new TFpesquisaentradaouro; });
    ligarPagina(QStringLiteral("actP007"), [] { return new TFcontaclientes; });
    ligarPagina(QStringLiteral("actP008"), [] { return new TFapuracaocontas; });
    ligarPagina(QStringLiteral("actP010"), [] { return new Tfrmpesqopsliquidacao; });
    ligarPagina(QStringLiteral("actR010"), [] { return new TFpesquisaentradaourosaldos; });
    ligarPagina(QStringLiteral("actP009"), [] { return new TFESTATISCACLIENTE; });
    ligarModal(QStringLiteral("actK006"), [](QWidget *dono) { return new Tfrelcontalancdata(dono); });
    ligarModal(QStringLiteral("actK002"), [](QWidget *dono) { return new Tftrocasenha(dono); });
    ligarModal(QStringLiteral("actK003"), [](QWidget *dono) { return new TFparametros(dono); });
    ligarModal(QStringLiteral("actK012"), [](QWidget *dono) { return new TFwappcontato(dono); });
    ligarModal(QStringLiteral("actK013"),
               [](QWidget *dono) { return new TFContasrestritas(dono); });
    // Like actL006, the analysis form is made by its Criar factory with the given owner.
    ligarModal(QStringLiteral("actR003"), [](QWidget *dono) { return TFanalize::Criar(dono); });
    // cotacaoanalise is set on the new quotation form before ligarModal shows it, so actR002 opens
    // it with that flag on.
    ligarModal(QStringLiteral("actR002"), [](QWidget *dono) {
        auto *cotacao = new Tfanlizecotacao(dono);
        cotacao->cotacaoanalise = true;
        return cotacao;
    });
    ligarModal(QStringLiteral("actR004"),
               [](QWidget *dono) { return new TFreimprimeanalizeouro(dono); });
    ligarModal(QStringLiteral("actR005"), [](QWidget *dono) { return new TFdeletaticket(dono); });
    ligarModal(QStringLiteral("actR006"),
               [](QWidget *dono) { return new TFanaliselacavulco(dono); });
    ligarModal(QStringLiteral("actR007"),
               [](QWidget *dono) { return new TFanalize_movimento(dono); });
    ligarModal(QStringLiteral("actR008"),
               [](QWidget *dono) { return new TFanalizedeletado(dono); });
    // These two run routines from uprogramasexternos instead of forms. Both throw
    // std::runtime_error when their program cannot be started, and ProcurarAtualizacoes asks the
    // application to quit when the launcher does start.
    ligarAcao(QStringLiteral("actK009"), [] { ExecutarBackup(); });
    ligarAcao(QStringLiteral("actK010"), [] { ProcurarAtualizacoes(); });
}
