// Loads one large file into a document window through the full load path, or hands the same
// decoded text to the bare editor control, and prints the time and the memory it took.
//   bench_load generate FILE [LINES [crlf]]  write the test file (UTF-8, LF or CR LF breaks)
//   bench_load full FILE               read, detect, decode, split and fill a document window
//   bench_load bare FILE               the editor control's setText of the decoded text alone
//   bench_load phases FILE             time of each step of the full path
#include "Documents/IDocumentHost.h"
#include "Documents/tvEditorForm.h"
#include "text/TTextFileReader.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace {

long StatusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    return -1;
}

class TBenchHost : public IDocumentHost
{
public:
    void DocumentChanged(TEditorForm *, TDocumentChanges) override {}
    void DocumentClosing(TEditorForm *) override {}
    void ActivateDocument(TEditorForm *) override {}
    TDocumentSettings DocumentSettings() const override { return {}; }
    void AddTemporaryFile(const QString &) override {}
    QString AskSaveFileName(const QString &, const QString &) override { return {}; }
    QsciLexer *CreateHighlighter(const QString &, QObject *, const QString &) override { return nullptr; }
    QMenu *EditorContextMenu() override { return nullptr; }
    IRemoteDocumentStore *RemoteStore() override { return nullptr; }
};

int Generate(const QString &path, long lines, bool crlf)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QByteArray block;
    for (long i = 0; i < lines; ++i) {
        // 99 characters and a break per line: 100 MB for a million lines.
        QByteArray line = i == 0 ? QByteArray("# caf\xC3\xA9 ") : QByteArray("my $v") + QByteArray::number(i) + " = ";
        line += "'lorem ipsum dolor sit amet, consectetur adipiscing elit';";
        while (line.size() < 99)
            line += ' ';
        line.truncate(crlf ? 98 : 99);
        block += line;
        block += crlf ? "\r\n" : "\n";
        if (block.size() > (1 << 20)) {
            f.write(block);
            block.clear();
        }
    }
    f.write(block);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_load generate|full|bare FILE [LINES]\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (mode == QLatin1String("generate"))
        return Generate(path, argc > 3 ? std::atol(argv[3]) : 1000000, argc > 4 && !std::strcmp(argv[4], "crlf"));

    QApplication app(argc, argv);
    TBenchHost host;
    const double size = double(QFileInfo(path).size());

    if (mode == QLatin1String("full")) {
        // The window and its editor exist before timing, as the bare case's editor does.
        QsciScintilla warm; // loads the editor's shared data outside the measurement
        const long baseKb = StatusKb("VmRSS");
        QElapsedTimer timer;
        timer.start();
        const TResult<TEditorForm *> created = TEditorForm::CreateFromFile(&host, path, 0);
        const qint64 ms = timer.elapsed();
        if (!created) {
            std::fprintf(stderr, "%s\n", qPrintable(created.error()));
            return 1;
        }
        TEditorForm *form = created.value();
        const long peakKb = StatusKb("VmHWM");
        std::printf("full ms=%lld lines=%d peak_mb=%.1f base_mb=%.1f peak_over_base_x=%.2f\n", ms,
                    form->Editor->lines(), peakKb / 1024.0, baseKb / 1024.0, (peakKb - baseKb) * 1024.0 / size);
        delete form;
        return 0;
    }
    if (mode == QLatin1String("bare")) {
        QsciScintilla editor;
        editor.setUtf8(true);
        const long baseKb = StatusKb("VmRSS");
        QString text;
        {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                return 1;
            text = QString::fromUtf8(f.readAll());
        }
        QElapsedTimer timer;
        timer.start();
        editor.setText(text);
        const qint64 ms = timer.elapsed();
        const long peakKb = StatusKb("VmHWM");
        std::printf("bare ms=%lld lines=%d peak_mb=%.1f base_mb=%.1f peak_over_base_x=%.2f\n", ms, editor.lines(),
                    peakKb / 1024.0, baseKb / 1024.0, (peakKb - baseKb) * 1024.0 / size);
        return 0;
    }
    if (mode == QLatin1String("phases")) {
        // Where the full path spends its time: examining the file, reading it again in pieces,
        // and the editor control taking the UTF-8 text with its notifications off.
        QElapsedTimer timer;
        timer.start();
        TTextFileReader reader;
        if (!reader.Open(path))
            return 1;
        const qint64 scanMs = timer.restart();
        QByteArray text;
        text.reserve(reader.SizeHint());
        reader.ReadTo([&text](const char *data, qsizetype size) { text.append(data, size); });
        const qint64 streamMs = timer.restart();
        QsciScintilla editor;
        editor.setUtf8(true);
        timer.restart();
        editor.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
        editor.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
        editor.SendScintilla(QsciScintillaBase::SCI_ALLOCATE, static_cast<unsigned long>(text.size() + 1));
        editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(text.size()),
                             text.constData());
        const qint64 fillMs = timer.restart();
        std::printf("phases scan=%lld stream=%lld control_fill=%lld ms\n", scanMs, streamMs, fillMs);
        return 0;
    }
    std::fprintf(stderr, "unknown mode\n");
    return 2;
}
