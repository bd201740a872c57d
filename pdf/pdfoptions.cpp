// SPDX-FileCopyrightText: 2026 The Zanomi developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pdf/pdfoptions.h"

#include <optional>

#include <QCoreApplication>
#include <QStringList>

#include "files/filenames.h"
#include "files/localeencoding.h"
#include "pdf/displaywidth.h"
#include "rules/usererror.h"

namespace zanomi {

namespace {

// A choice given by name: the names and the words the help explains them with, both by
// item index of the window's radio group.
struct Choice
{
    // The bare name without dashes. commandOptions() registers the option under it, chosen() looks
    // the value up by it, and the error message puts "--" in front of it.
    QString optionName;
    // Must be written in lower case: chosen() lowers what was typed before it searches here, so a
    // name with a capital would never match.
    QStringList names;
    QString title;
    // Runs parallel to `names`. choiceHelp() reads words[index] for each index of `names`, so this
    // list must be at least as long.
    QStringList words;
};

// Only the names are given by the caller; the title and the captions come from the window's texts
// for Kind. The names must therefore stand in the window's item order, since a swapped pair would
// still compile and would select the wrong item.
template <typename Kind>
Choice windowChoice(const QString &optionName, const QStringList &names)
{
    return {optionName, names, settingTitle<Kind>(), choiceCaptions<Kind>()};
}

// The position of a name is its meaning: "square" is at index 1, so --polygon square becomes
// choiceAt<PolygonKind>(1). A new kind needs its name at the same place as its item in the window.
const Choice kPolygonChoice = windowChoice<PolygonKind>(
    QStringLiteral("polygon"),
    {QStringLiteral("triangle"), QStringLiteral("square"), QStringLiteral("pentagon"), QStringLiteral("hexagon")});
const Choice kOperationChoice = windowChoice<Operation>(
    QStringLiteral("operation"), {QStringLiteral("add"), QStringLiteral("multiply")});
const Choice kNumbersChoice = windowChoice<NumberKind>(
    QStringLiteral("numbers"),
    {QStringLiteral("consecutive"), QStringLiteral("arbitrary"), QStringLiteral("zero-sum")});
// Item 0 of the placement is "なし" (shuffled), item 1 "あり" (in order); the help says what
// they do.
const Choice kRunChoice = windowChoice<Placement>(QStringLiteral("run"),
                                                  {QStringLiteral("shuffled"), QStringLiteral("in-order")});

// "title: name word（既定）、name word、…。", the default first, the rest in item order. Each
// name stays on the line of its word when the help is wrapped.
template <typename Kind>
QString choiceHelp(const Choice &choice, Kind initial)
{
    // An index into both lists, so `initial` must have an item that is named in `choice`.
    const int first = itemIndexOf(initial);
    // U+2060 (word joiner) forbids a line break before the mark for the default, which would
    // otherwise be free to start a line away from its word.
    QStringList items{keptTogether(choice.names[first] + u' ' + choice.words[first]) + QStringLiteral("\u2060（既定）")};
    for (int index = 0; index < choice.names.size(); ++index) {
        // The default already opens the list and would appear twice without this test. With four
        // names and a default at index 1, the order becomes 1, 0, 2, 3.
        if (index != first)
            items << keptTogether(choice.names[index] + u' ' + choice.words[index]);
    }
    return choice.title + QStringLiteral(": ") + items.join(QChar(u'、')) + QChar(u'。');
}

// An empty result means the option was not given, which lets requestFrom() leave the request's own
// value alone. A name that is not in the list never comes back as empty: it throws.
template <typename Kind>
std::optional<Kind> chosen(const QCommandLineParser &parser, const Choice &choice)
{
    // Tests for presence, not for an empty value: --polygon "" counts as given, finds no name and
    // is refused below.
    if (!parser.isSet(choice.optionName))
        return std::nullopt;
    // The displayable form is used for both the search and the message. Choices do not pass
    // through optionValue(), so a value that matches nothing ends as a UsageError (status 2), not
    // as a UserError.
    const QString value = displayFileName(parser.value(choice.optionName));
    // Spaces around the value and its case do not matter: " Square " becomes "square" and gives
    // index 1.
    const qsizetype index = choice.names.indexOf(value.trimmed().toLower());
    // All three texts go into one arg() call, which fills the places in a single pass. With
    // chained calls, a typed value that contains "%1" could be taken for a place to fill.
    if (index < 0)
        throw UsageError(QStringLiteral("--%1 には %2 のどれかを指定してください（「%3」は指定できません）。")
                             .arg(choice.optionName, choice.names.join(QChar(u'、')), value));
    return choiceAt<Kind>(int(index));
}

// What --help says after the options: paragraphs, and examples of commands with what they do.
struct HelpExample
{
    // Kept apart from the explanation because helpText() wraps the two differently: wrapCommand()
    // for this one, wrapToWidth() for the other.
    QString command;
    QString explanation;
};

// The defaults named in the first paragraph are read from kInitialSettings on each call, so that
// paragraph follows a changed default by itself. The rules described around them are fixed text
// and have to be changed by hand along with the behaviour.
QStringList helpClosingParagraphs()
{
    const WorksheetSettings &initial = kInitialSettings;
    // Keeps one setting on one line when the paragraph is wrapped. The U+2060 characters inside
    // the fixed sentences do the same for single words that would read badly if split.
    const auto whole = [](const QString &setting) { return keptTogether(setting); };
    return {
        QStringLiteral("既定値は設定画面の初期値と同じです（%1、%2、%3、%4、%5、%6、最小値 %7、最大値 %8、"
                       "問題番号 %9）。")
                .arg(whole(captionText(initial.choices.polygonKind)), whole(captionText(initial.choices.operation)),
                     whole(captionText(initial.choices.numberKind)),
                     whole(settingTitle<Placement>() + captionText(initial.choices.placement)),
                     whole(QStringLiteral("ヒント") + captionText(initial.choices.hint)),
                     whole(QStringLiteral("日付の欄") + captionText(initial.choices.dateLine)),
                     toQString(initial.minText), toQString(initial.maxText), toQString(initial.firstNumberText))
            + QStringLiteral("設定画面と同じ規則で処理します。最小値が最大値より大きければ 2 つを入れ\u2060替え、"
                             "範囲が多角形に対して狭すぎれば最大値を上げて広げます。問題文の 2 行は、"
                             "指定がなければ設定から作ります。設定画面で受け\u2060付けない設定はエラーになり、"
                             "設定画面と同じメッセージを出して、ファイルは作成しません。"),
        QStringLiteral("ページの見出し（問題番号と名前の欄）は、このプログラムが使うプリンタの印刷できる範囲の中に"
                       "置きます。このプログラムが使うプリンタは、名前が「FinePrint」という文字列の一部に"
                       "なっているプリンタ（FinePrint、Print など。大文字と小文字は区別せず、複数あれば名前順で"
                       "最初のもの）で、それがなければ既定のプリンタです。既定のプリンタは、環境変数 LPDEST、"
                       "環境変数 PRINTER、lpoptions の既定、印刷システム（CUPS）の既定の順に決めます。"
                       "プリンタがなければ、用紙の周りに 5 mm の余白を取り、見出しはその余白からさらに 5 mm "
                       "内側（用紙の端から 10 mm）に置きます。"),
        QStringLiteral("環境変数 SOURCE_DATE_EPOCH に 1970年1月1日 0時（UTC）からの秒数が入っていれば、"
                       "その日時を PDF の作成日時にします。同じ設定と --seed なら、何度作ってもまったく同じ"
                       "ファイルになります。日時として使えない値のときはエラーになり、ファイルは作成しません。"),
    };
}

// Fixed text that nothing compares with the options, so a renamed option or a changed default has
// to be carried over here. The numbers must add up too: --number 21 with --count 10 ends at 21 +
// 10 - 1 = 30, and two pages for each worksheet make 20.
const QList<HelpExample> kHelpExamples{
    {QStringLiteral("zanomi-pdf 問題.pdf"),
     QStringLiteral("既定の設定で 1 枚分（問題用紙と解答用紙の 2 ページ）を作ります。")},
    {QStringLiteral("zanomi-pdf --polygon square --operation multiply --min 2 --max 15 --number 21 --count 10 二学期.pdf"),
     QStringLiteral("正方形・掛け\u2060算の問題No.21～30 の 10 枚（20 ページ）を作ります。")},
    {QStringLiteral("zanomi-pdf --numbers zero-sum --hint --count 30 --answers-last --seed 2024 まとめ.pdf"),
     QStringLiteral("問題用紙 30 ページの後に解答用紙 30 ページを並べます。同じ設定と --seed なら、"
                    "何度作っても同じ問題になります。")},
    {QStringLiteral("zanomi-pdf --line1 \"　次の数を入れなさい。\" --line2 \"(1～12)\" 練習.pdf"),
     QStringLiteral("問題文の 2 行を自分で決めた文にします。")},
    {QStringLiteral("zanomi-pdf --count 5 - | lp -d 教室"),
     QStringLiteral("ファイルを作らずに、5 枚をプリンタ「教室」で印刷します。")},
};

// The three signal statuses are 128 plus the signal number: SIGHUP 1 gives 129, SIGINT 2 gives
// 130, SIGTERM 15 gives 143. They match the signals stopOnSignals() catches and what
// runPdfCommand() returns, so a change there belongs here as well.
const QString kHelpExitCodes = QStringLiteral(
    "終了コード: 0: 作成しました。1: 設定を受け\u2060付けられないか、ファイルを書けませんでした。"
    "2: オプションや引数の指定に誤りがあります。129・130・143: 端末の切断、Ctrl+C、"
    "終了シグナルで中断しました。");

const QString kDescription = QStringLiteral(
    "Zanomi の問題用紙と解答用紙を PDF ファイルに書き\u2060出します。\n"
    "印刷したときと同じページを、1 枚ごとに問題用紙、解答用紙の順に並べます（A4）。");
const QString kFileArgument = QStringLiteral("file.pdf");
const QString kFileArgumentText = QStringLiteral(
    "作る PDF ファイル。同じ名前のファイルがすでにあるときは、上書きせずにエラーになります。"
    "「-」を指定すると標準出力に書き\u2060出します（端末には書き\u2060出しません）。");

// One list serves both the parser, through addOptions(), and helpText(), so an option cannot be
// accepted yet be absent from the help, and the order here is the order shown. An entry with a
// third text takes a value and shows that text as its placeholder; an entry without one is a plain
// switch.
QList<QCommandLineOption> commandOptions()
{
    return {
        {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("この説明を表示します。")},
        {QStringLiteral("version"), QStringLiteral("バージョンとライセンスを表示します。")},
        {kPolygonChoice.optionName, choiceHelp(kPolygonChoice, kInitialSettings.choices.polygonKind),
         QStringLiteral("kind")},
        {kOperationChoice.optionName, choiceHelp(kOperationChoice, kInitialSettings.choices.operation),
         QStringLiteral("op")},
        {kNumbersChoice.optionName, choiceHelp(kNumbersChoice, kInitialSettings.choices.numberKind),
         QStringLiteral("kind")},
        {kRunChoice.optionName,
         choiceHelp(kRunChoice, kInitialSettings.choices.placement)
             + QStringLiteral("「%1」なら連続した数を多角形の周りに順に並べ、「%2」なら順序を決めずに置きます。"
                              "%3が%4のときだけ有効です。")
                   .arg(captionText(Placement::InOrder), captionText(Placement::Shuffled),
                        settingTitle<NumberKind>(), keptTogether(captionText(NumberKind::Consecutive))),
         QStringLiteral("order")},
        {QStringLiteral("hint"), QStringLiteral("各問題の頂点の数を 1 つ、ヒントとして書き\u2060入れます。")},
        {QStringLiteral("unique"),
         QStringLiteral("答えが 1 つに決まる問題だけを作ります（--hint と一緒なら、ヒントで 1 つに決まる問題）。"
                        "そのような問題を作れない設定はエラーになります。")},
        {QStringLiteral("date-line"), QStringLiteral("日付（月・日・曜日）と、解くのにかかった時間（分・秒）を書く欄を入れます。")},
        {{QStringLiteral("min"), QStringLiteral("minimum")},
         QStringLiteral("最小値（既定 %1）。例: --min 5").arg(toQString(kInitialSettings.minText)),
         QStringLiteral("n")},
        {{QStringLiteral("max"), QStringLiteral("maximum")},
         QStringLiteral("最大値（既定 %1）。範囲が多角形に対して狭すぎれば、設定画面と同じく最大値を上げて"
                        "広げます。例: --max 20")
             .arg(toQString(kInitialSettings.maxText)),
         QStringLiteral("n")},
        {{QStringLiteral("number"), QStringLiteral("first-number")},
         QStringLiteral("最初の問題番号（既定 %1）。2 枚目からは 1 ずつ増えます。例: --number 21")
             .arg(toQString(kInitialSettings.firstNumberText)),
         QStringLiteral("n")},
        {QStringLiteral("line1"),
         QStringLiteral("問題文の 1 行目（全角 31 文字まで）。指定がなければ設定から作ります。"),
         QStringLiteral("text")},
        {QStringLiteral("line2"),
         QStringLiteral("問題文の 2 行目（全角 31 文字まで）。指定がなければ設定から作ります。"),
         QStringLiteral("text")},
        {QStringLiteral("count"),
         QStringLiteral("作る枚数（既定 1、%1 まで）。1 枚は問題用紙と解答用紙の 2 ページです。例: --count 10")
             .arg(kMaxBatchCount),
         QStringLiteral("k")},
        {QStringLiteral("answers-last"),
         QStringLiteral("問題用紙をすべて並べた後に、同じ順で解答用紙を並べます。問題用紙と解答用紙を"
                        "別々に印刷するときに使います。")},
        {QStringLiteral("seed"),
         QStringLiteral("乱数の種（0 以上の整数）。同じ設定と種なら同じ問題の PDF になります。例: --seed 2024"),
         QStringLiteral("s")},
    };
}

} // namespace

// Both readCommandLine() and exactFileName() set up their parser here. The two must know the same
// options: if one did not know that --min takes a value, it would disagree about which argument is
// the file name.
void addOptions(QCommandLineParser &parser)
{
    // Makes -min 5 mean --min 5. In the parser's default mode, -min would be read as the three
    // short options -m, -i and -n.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(kDescription);
    parser.addPositionalArgument(kFileArgument, kFileArgumentText);
    parser.addOptions(commandOptions());
}

// The help laid out as the toolkit's parser lays it out (and in its words), but wrapped by
// the columns a terminal gives each character, so that Japanese lines keep to the width.
QString helpText(int width)
{
    // Looks the words up in the parser's own translation context, so a loaded toolkit translation
    // applies to them. Without one, the English text comes back unchanged.
    const auto parserText = [](const char *text) { return QCoreApplication::translate("QCommandLineParser", text); };
    QStringList lines;
    lines << wrapToWidth(parserText("Usage: %1")
                             .arg(QCoreApplication::applicationName() + u' ' + parserText("[options]") + u' '
                                  + kFileArgument),
                         width);
    lines << wrapToWidth(kDescription, width) << QString();

    QList<TermAndText> options;
    // Builds the terms as they are typed: "-h, --help" for a one-letter name beside a long one,
    // "--min, --minimum <n>" for an option that takes a value.
    for (const QCommandLineOption &option : commandOptions()) {
        QStringList names;
        for (const QString &name : option.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString term = names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty())
            term += QStringLiteral(" <%1>").arg(option.valueName());
        options.append({term, option.description()});
    }
    lines << parserText("Options:") << layOutTerms(options, width, 2) << QString();
    lines << parserText("Arguments:") << layOutTerms({{kFileArgument, kFileArgumentText}}, width, 2);

    for (const QString &paragraph : helpClosingParagraphs())
        lines << QString() << wrapToWidth(paragraph, width);
    lines << QString() << QStringLiteral("例:");
    constexpr int kCommandIndent = 2;
    constexpr int kExplanationIndent = 6;
    // Continued lines of a command start under its first argument: 2 columns of indent plus 11 for
    // "zanomi-pdf " make 13.
    const int continuedIndent = kCommandIndent + displayWidth(QStringLiteral("zanomi-pdf "));
    for (const HelpExample &example : kHelpExamples) {
        lines << wrapCommand(example.command, width, kCommandIndent, continuedIndent);
        lines << wrapToWidth(example.explanation, width, kExplanationIndent, kExplanationIndent);
    }
    lines << QString() << wrapToWidth(kHelpExitCodes, width);
    // The join puts line ends only between lines; the last one is added so that the shell prompt
    // starts on a new line.
    return lines.join(u'\n') + u'\n';
}

QString versionText()
{
    // ZANOMI_VERSION has to be a string literal, because it is joined to its neighbours at compile
    // time.
    return QStringLiteral(
        "zanomi-pdf " ZANOMI_VERSION "\n"
        "Copyright (C) 2026 The Zanomi developers\n"
        "ライセンス: GNU GPL バージョン 3 またはそれ以降 (GPL-3.0-or-later) <https://www.gnu.org/licenses/gpl.html>\n"
        "これはフリーソフトウェアです。自由に変更し、再配布できます。\n"
        "法律が許す範囲で、保証は一切ありません。\n");
}

namespace {

// An option's value as text. One holding bytes that are no character in the locale's
// encoding is refused, like any text that cannot be a setting, instead of putting a stand-in
// character on the sheet.
QString optionValue(const QCommandLineParser &parser, const QString &name)
{
    // When an option is repeated, the parser returns the last value: --min 2 --min 5 gives 5.
    const QString value = parser.value(name);
    if (holdsUndecodedBytes(value))
        throw UserError(QStringLiteral("--%1 の値「%2」には文字として読めないバイトがあります。"
                                       "端末の文字コード（%3）で指定してください。")
                            .arg(name, displayFileName(value), LocaleEncoding::current().name()));
    return value;
}

// Starts from a default request and overwrites only what was given. Numbers stay text, to be
// interpreted by settleBatch(). The first bad value met in this order is the one reported, so a
// wrong --polygon hides unreadable bytes in --min.
BatchRequest requestFrom(const QCommandLineParser &parser)
{
    BatchRequest request;
    if (const auto kind = chosen<PolygonKind>(parser, kPolygonChoice))
        request.choices.polygonKind = *kind;
    if (const auto operation = chosen<Operation>(parser, kOperationChoice))
        request.choices.operation = *operation;
    if (const auto kind = chosen<NumberKind>(parser, kNumbersChoice))
        request.choices.numberKind = *kind;
    if (const auto placement = chosen<Placement>(parser, kRunChoice))
        request.choices.placement = *placement;
    if (parser.isSet(QStringLiteral("hint")))
        request.choices.hint = Hint::OneVertex;
    if (parser.isSet(QStringLiteral("date-line")))
        request.choices.dateLine = DateLine::Shown;
    request.answersLast = parser.isSet(QStringLiteral("answers-last"));
    request.unique = parser.isSet(QStringLiteral("unique"));
    // Asking for one name of an option also finds its other name, so --minimum is covered here, as
    // are --maximum and --first-number below.
    if (parser.isSet(QStringLiteral("min")))
        request.minText = optionValue(parser, QStringLiteral("min"));
    if (parser.isSet(QStringLiteral("max")))
        request.maxText = optionValue(parser, QStringLiteral("max"));
    if (parser.isSet(QStringLiteral("number")))
        request.firstNumberText = optionValue(parser, QStringLiteral("number"));
    if (parser.isSet(QStringLiteral("count")))
        request.countText = optionValue(parser, QStringLiteral("count"));
    if (parser.isSet(QStringLiteral("line1")))
        request.line1 = optionValue(parser, QStringLiteral("line1"));
    if (parser.isSet(QStringLiteral("line2")))
        request.line2 = optionValue(parser, QStringLiteral("line2"));
    if (parser.isSet(QStringLiteral("seed")))
        request.seedText = optionValue(parser, QStringLiteral("seed"));
    return request;
}


// The file name as given, byte for byte: a name that is not UTF-8 must still name exactly
// the file it was typed as (see files/filenames.h), whatever the locale's encoding makes of
// it as text. So the command line is parsed again, from its bytes, for its file name only.
// Empty when that cannot be done.
QString exactFileName(const QStringList &exact)
{
    // A parser of its own, so the options already read from the text in readCommandLine() are not
    // disturbed.
    QCommandLineParser parser;
    addOptions(parser);
    // The caller has already found exactly one file name in the text. If the bytes do not parse to
    // one as well, the empty result makes it keep the name from the text.
    if (!parser.parse(exact) || parser.positionalArguments().size() != 1)
        return {};
    return parser.positionalArguments().first();
}

} // namespace

// The order of the checks decides which answer wins. An unknown option fails even beside --help;
// --help wins over --version; both work without a file name and with a wrong choice value, since
// choices are read last.
CommandLine readCommandLine(const CommandArguments &arguments)
{
    QCommandLineParser parser;
    addOptions(parser);
    // parse() only reports failure, whereas the toolkit's process() would print its own message
    // and exit. That leaves the wording and the exit status to runPdfCommand().
    if (!parser.parse(arguments.text))
        throw UsageError(parser.errorText());
    CommandLine line;
    if (parser.isSet(QStringLiteral("help"))) {
        line.asked = CommandLine::Asked::Help;
        return line;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        line.asked = CommandLine::Asked::Version;
        return line;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        throw UsageError(files.isEmpty() ? QStringLiteral("作る PDF ファイルの名前を指定してください。")
                                         : QStringLiteral("PDF ファイルの名前は 1 つだけ指定してください（%1）。")
                                               .arg(files.join(QStringLiteral(", "))));
    // The name from the text is the fallback; the one from the exact bytes replaces it whenever it
    // could be found.
    line.fileName = files.first();
    if (const QString exact = exactFileName(arguments.exact); !exact.isEmpty())
        line.fileName = exact;
    // An empty argument, as in zanomi-pdf "", counts as one file name and passes the check above,
    // so it has to be caught here.
    if (line.fileName.isEmpty())
        throw UsageError(QStringLiteral("作る PDF ファイルの名前を指定してください。"));
    line.request = requestFrom(parser);
    return line;
}

} // namespace zanomi
