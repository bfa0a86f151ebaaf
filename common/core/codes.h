#pragma once
// The shop's vocabulary in one place: the states of a service call with their
// captions and list colours, and the coded columns of a workshop request with
// the captions of the request form and of the free-report grid. Windows,
// printouts, exports and tests all read them from here.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace codes {

// A colour as red, green and blue; the windows turn it into a QColor.
struct Rgb
{
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// SERVIS.DURUM: a one-character text.
enum class CallState { Bekliyor = 1, Iptal = 2, Tamam = 3, Olumsuz = 4, Servisde = 5, Devredildi = 6 };

// Every state in code order, and the five a user may choose ("6" is set only
// by the carry-over).
const QList<CallState>& AllCallStates();
const QList<CallState>& ChoosableCallStates();

// "1" .. "6".
QString CallStateCode(CallState state);
// The state of a stored code (blanks around it ignored); nothing for any other text.
std::optional<CallState> CallStateOf(const QString& code);
// "Bekliyor", "İptal", "Tamam", "Olumsuz", "Servisde", "Devredildi".
QString CallStateCaption(CallState state);
// The caption of a stored code; empty for an unknown code.
QString CallStateCaptionOf(const QString& code);

// The background of a call's row in every list of calls; nothing for a
// waiting call (the list's own background) and for an unknown code.
std::optional<Rgb> CallStateBackground(CallState state);
std::optional<Rgb> CallStateBackgroundOf(const QString& code);
// The text colour of the selected row: white where the row keeps the list's
// own background (a waiting call, an unknown code), red otherwise.
Rgb SelectedCallText(const QString& code);
// "#rrggbb" of the background, empty when the row keeps the list's own.
QString CallStateHtmlColourOf(const QString& code);

// Why a call in this state cannot be carried over from the list: cancelled,
// done, unsuccessful and on-site calls are refused with their message; empty
// for a waiting call and for one carried over already (it may move again).
QString CarryOverRefusal(CallState state);
// The same for a stored code; empty for an unknown code.
QString CarryOverRefusalOf(const QString& code);

// TEKNIK.DURUMU (0..3), TEKNIK.SONUC (0..6): captions by stored value.
// TEKNIK.URUN (8 bits), TEKNIK.SERVIS_TANIMI (5 bits): captions by bit, the
// lowest bit first. The request form and the free-report grid differ in
// three captions.
enum class Captions { RequestForm, ReportGrid };
const QStringList& CoverageCaptions(Captions which = Captions::RequestForm);
const QStringList& RequestResultCaptions();
const QStringList& ProductCaptions(Captions which = Captions::RequestForm);
const QStringList& ServiceTypeCaptions(Captions which = Captions::RequestForm);

// The stored value of TEKNIK.SONUC for a request handed back ("Teslim Edildi").
constexpr int kRequestHandedBack = 6;

// The caption of a stored option value (an integer or its text); empty when it
// is no valid option.
QString OptionCaption(const QVariant& stored, const QStringList& captions);
// The captions of the set bits of a stored bit set (the decimal text of an
// integer), joined by ", "; empty for an empty or unreadable value.
QString BitSetCaptions(const QVariant& stored, const QStringList& captions);

} // namespace codes
