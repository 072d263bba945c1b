#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <utility>

class AmountEdit;

// The figures a form computes from its amount fields follow the fields' values, however a
// value changed: typed, pasted in any way, put back after a refused entry, set by code or by
// a picker. Each watched field runs its computation on AmountEdit::valueChanged, never on a
// key or on leaving the field. The figures a computation sets start no computation of their
// own, so two fields that compute each other never chase each other: the field that changed
// wins.
//
// A figure that would pass the amounts' digit bound is refused at the field whose change
// causes it, and the user is told, naming both, once the event in hand is over. As a number
// typed with too many digits, the number being typed is refused whole: the field gets back
// the value it had when the user came into it (a field not being typed in, the value before
// the change), and the figures follow it; digits typed on before the message shows are
// dropped with it.
//
//     calculo = new ComputedFields(this);
//     calculo->name(EditFino, "Fino");
//     calculo->watch(editvalor, "Valor", [this] {
//         calculo->set({{EditFino, CalculaFinoOP(editvalor->value(), EditMil->value())}});
//     });
//     {
//         ComputedFields::Pause pausa(calculo); // a stored order shown as it was stored
//         editvalor->setValue(ordem.valor);
//         EditFino->setValue(ordem.fino);
//     }
class ComputedFields : public QObject
{
    Q_OBJECT

public:
    using Figures = QList<std::pair<AmountEdit *, double>>;

    explicit ComputedFields(QObject *parent);

    // `compute` runs on every change of `field`'s value that no computation made; it calls
    // set() with what follows. `name` is the field's caption in a refusal ("Ouro Mil").
    void watch(AmountEdit *field, const QString &name, std::function<void()> compute);
    // The caption of a computed figure in a refusal ("Pagar").
    void name(AmountEdit *figure, const QString &name);

    // Sets the figures of the computation under way, all of them in one call, unless one
    // would pass the bound: then the field's change is refused and nothing is set (false).
    // Their changes start no computation. Outside a computation there is no field to refuse:
    // a figure past the bound is told and nothing is set.
    bool set(const Figures &figures);
    // Whether a figure shown outside an AmountEdit (a label) with `decimals` places fits;
    // checked before set(). False refuses the change of the field whose computation runs, as
    // set() does.
    bool admit(const QString &figure, double value, int decimals = 2);

    // Runs `field`'s computation now, as on a change of its value (something else that it
    // reads changed: money or gold chosen).
    void recompute(AmountEdit *field);

    // Inside a computation: the field whose change runs it; else nullptr.
    AmountEdit *cause() const { return m_cause; }

    // While a Pause lives no value change starts a computation: a stored record shown as it
    // was stored, a screen cleared.
    class Pause
    {
    public:
        explicit Pause(ComputedFields *fields) : m_fields(fields) { ++m_fields->m_paused; }
        ~Pause() { --m_fields->m_paused; }
        Pause(const Pause &) = delete;
        Pause &operator=(const Pause &) = delete;

    private:
        ComputedFields *m_fields;
    };

    // Whether a value, rounded to the `decimals` places its field shows, fits the digits an
    // amount holds.
    static bool fits(double value, int decimals);
    // The message of a refusal: `value` in `field` would make `figure` pass the bound.
    static QString refusalMessage(const QString &field, double value, const QString &figure);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Watched {
        QString name;
        std::function<void()> compute;
        double last = 0.0;    // the value before the change in hand
        double onEntry = 0.0; // the value when the user came into the field
        bool editing = false; // the user is in the field
    };

    void changed(AmountEdit *field, double value);
    void run(AmountEdit *field);
    void refuse(const QString &figure);
    void tell(const QString &message, AmountEdit *field = nullptr);

    QHash<AmountEdit *, Watched> m_watched;
    QHash<const AmountEdit *, QString> m_names;
    QPointer<AmountEdit> m_cause;
    int m_setting = 0; // figures being set: their changes start nothing
    int m_paused = 0;
    bool m_refused = false;
    QString m_refusedFigure;
    bool m_telling = false; // a message waits to be shown
    // The field refused: keys typed on in it before the message shows are dropped.
    QPointer<AmountEdit> m_quiet;
};
