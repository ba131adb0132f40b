// `creavelt-cli show` end to end: the listing of each layout, the CSV, and a damaged file.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Gives n blanks for building fixed-width records.
std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
// A zero amount in its 13-character field.
const std::string Z = "         0,00";

// The result of one CLI call. code stays -1 unless the process exited normally.
struct Shown {
  int code = -1;
  QString out;
  QString err;
};

struct ShowCli : ::testing::Test {
  // A fresh temporary directory per test holds the files passed to the CLI.
  QTemporaryDir dir;
  // Writes the exact bytes, with no newline or text conversion, and returns the path.
  QString write(const char* name, const std::string& bytes) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
  }
  Shown show(const QStringList& args) {
    QProcess p;
    // Under the address sanitizer, freed memory is held back only a little, so the child's
    // peak is its own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    // Keeps any options already set by the caller, joined with ":".
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("quarantine_size_mb=16"));
    p.setProcessEnvironment(env);
    // CREAVELT_CLI is the path of the built command-line program. "show" is prepended to the given
    // arguments.
    p.start(QStringLiteral(CREAVELT_CLI), QStringList{QStringLiteral("show")} + args);
    p.waitForFinished(60000);
    // A crash or a kill after the 60-second wait gives -1, so it can never pass as exit code 0.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }
};

// The header record is 283 characters. With its CR LF, record 2 starts at byte offset 285, the
// position the listing prints.
const std::string kHeader = "******" "05/03/2015" + sp(63) + sp(9) + sp(28) + "     1   zzz" "N 1N" "00" "A" + sp(122) +
                            std::string(18, '0') + "000000" "00";
// The document record is 444 characters, so the customer record after it starts at 285 + 444 + 2 =
// 731.
const std::string kDocument = "    12" "05/03/2015" + sp(7) + "C  " + "22" "00" "00" "00" "00" + "        22,00" + Z + Z + Z +
                              Z + "      1234,50" + Z + Z + Z + Z + "      1234,50" "        22,00" + sp(26) + Z + Z + Z +
                              Z + Z + "      1256,50" + Z + sp(7) + "1" + sp(3) + sp(12) + "K" + sp(7) + Z + sp(91);
// The customer record is 149 characters of single-byte text. The listing must show it as readable
// text, as the expected output shows.
const std::string kCustomer = "AAAAAA" "CAFF\xC8 ROSSI" + sp(19) + "01234567890" + sp(16) + sp(30) + "FORL\xCC" + sp(20) +
                              sp(5) + "FC" "N" + sp(23);

}  // namespace

TEST_F(ShowCli, JournalFieldsWithPositionsWrittenTextAndReading) {
  // Records are separated by CR LF.
  const QString file = write("FT.DAT", kHeader + "\r\n" + kDocument + "\r\n" + kCustomer + "\r\n");
  const Shown s = show({file});
  EXPECT_EQ(s.code, 0) << s.err.toStdString();
  EXPECT_TRUE(s.err.isEmpty()) << s.err.toStdString();
  const QStringList lines = s.out.split(u'\n');
  EXPECT_EQ(lines[0], "FT.DAT, intestazione intervallo: 3 record");
  EXPECT_TRUE(lines.contains("Record 2, posizione 285: documento"));
  EXPECT_TRUE(lines.contains("    1-6    Numero documento:        \"    12\"")) << s.out.toStdString();
  EXPECT_TRUE(lines.contains("   24-26   Tipo documento:          \"C  \""));
  // Amount fields are shown raw and then read as a number with thousands separator.
  EXPECT_TRUE(lines.contains("  102-114  Imponibile 1:            \"      1234,50\"  = 1.234,50"));
  EXPECT_TRUE(lines.contains("  333-333  Esigibilità Iva:         \"K\""));
  EXPECT_TRUE(lines.contains("    7-36   Ragione sociale:         \"CAFFÈ ROSSI                   \""));
  EXPECT_TRUE(lines.contains("   94-118  Città:                   \"FORLÌ                    \""));
  EXPECT_FALSE(s.out.contains("(spazi)"));  // blank stretches that hold blanks are not listed
}

TEST_F(ShowCli, CsvForASpreadsheet) {
  const QString file = write("FT.DAT", kHeader + "\r\n" + kDocument + "\r\n" + kCustomer + "\r\n");
  const Shown s = show({file, "--csv"});
  EXPECT_EQ(s.code, 0) << s.err.toStdString();
  // CSV rows end with CR LF.
  const QStringList lines = s.out.split(QStringLiteral("\r\n"));
  ASSERT_GE(lines.size(), 8);
  // Each row gives record number, offset and kind, then the field values trimmed, with amounts in
  // their read form such as 1.234,50.
  EXPECT_TRUE(lines[4].startsWith("2;285;documento;12;05/03/2015;C;22;00;00;00;00;22,00;0,00;0,00;0,00;0,00;1.234,50;"))
      << lines[4].toStdString();
  EXPECT_EQ(lines[7], "3;731;cliente;AAAAAA;CAFFÈ ROSSI;01234567890;;;FORLÌ;;FC;N;");
}

TEST_F(ShowCli, ADamagedFileListsEveryRecordAndExitsOne) {
  std::string damaged = kDocument;
  // Dropping two characters makes the document 442 long. The offsets after it move two bytes
  // earlier, so record 5 falls at 1326.
  damaged.erase(100, 2);  // 442 characters
  const QString file = write("FT.DAT", kHeader + "\r\n" + damaged + "\r\n" + kCustomer + "\r\n" + kDocument + "\r\n" +
                                           kCustomer + "\r\n");
  const Shown s = show({file});
  // Exit code 1 marks a file with damaged records, while every record is still listed.
  EXPECT_EQ(s.code, 1);
  EXPECT_TRUE(s.out.contains("  ERRORE: record documento di 442 caratteri, il tracciato ne prevede 444"));
  EXPECT_TRUE(s.out.contains("Record 5, posizione 1326: cliente")) << s.out.toStdString();  // read to the end
  // Standard error gets one line naming the file, record and offset of the fault.
  EXPECT_EQ(s.err, file + ": Record 2 alla posizione 285: record documento di 442 caratteri, il tracciato ne prevede 444\n");
}

TEST_F(ShowCli, FattcogeAndInpaAndFilesOfAnotherKind) {
  const std::string fattcoge = "100000" + sp(32) + sp(30) + sp(5) + sp(20) + sp(2) + "NO" + sp(16) + "01234567890" "01"
                               "000017" "05032015" + "00010000 22 00002200 " + "00000000 00000000000 " +
                               "00000000 00000000000 " + "00000000 00000000000 " + "00000000 00000000000 " +
                               "00012200" " N" + "000000000000000 " + "000000000000000 " + "000000000000000 " +
                               "000000000000000 " + "000000000000000 ";
  // The kind of file is recognised from its content, here a single FATTCOGE.TXT record.
  Shown s = show({write("FATTCOGE.TXT", fattcoge + "\r\n")});
  EXPECT_EQ(s.code, 0) << s.err.toStdString();
  EXPECT_TRUE(s.out.startsWith("FATTCOGE.TXT: 1 record\n"));
  EXPECT_TRUE(s.out.contains("  246-253  Totale documento:        \"00012200\"  = 122,00")) << s.out.toStdString();

  const std::string inpa = "03042015" "C    " + sp(60) + "000000000012,50" + sp(7) + "B" + sp(4) + "AVERE    " + sp(11) +
                           "DARE     " + sp(21);
  // INPA records are 150 characters with no separator, so record 2 starts at offset 150.
  s = show({write("INPA", inpa + inpa)});
  EXPECT_EQ(s.code, 0) << s.err.toStdString();
  EXPECT_TRUE(s.out.startsWith("INPA: 2 record\n"));
  EXPECT_TRUE(s.out.contains("Record 2, posizione 150: movimento"));
  EXPECT_TRUE(s.out.contains("    1-8    Data:                    \"03042015\"  = 03/04/2015"));

  const QString other = write("note.txt", "Data;Importo\r\n");
  // Content of no known kind exits with 1 and names the file on standard error.
  s = show({other});
  EXPECT_EQ(s.code, 1);
  EXPECT_EQ(s.err, "Il file " + other + " non è un FT.DAT, un FATTCOGE.TXT o un INPA scritto da creavelt.\n");
  s = show({dir.filePath("manca.dat")});
  EXPECT_EQ(s.code, 1);
  EXPECT_TRUE(s.err.startsWith("Impossibile leggere il file " + dir.filePath("manca.dat"))) << s.err.toStdString();
  // No file argument gives exit code 2.
  EXPECT_EQ(show({}).code, 2);
}

// A year of a large client: the listing and the table come out record by record, in a small
// part of the memory a whole decoded file would take (over 600 MB for this one).
TEST_F(ShowCli, ALongFileIsShownInLittleMemory) {
  std::string bytes = kHeader + "\r\n";
  // Reserves room for all 20,000 records so building the input does not reallocate repeatedly.
  bytes.reserve(bytes.size() + 10000 * (kDocument.size() + kCustomer.size() + 4));
  for (int i = 0; i < 10000; ++i) bytes += kDocument + "\r\n" + kCustomer + "\r\n";
  const QString file = write("FT.DAT", bytes);
  for (const QStringList& args : {QStringList{file}, QStringList{QStringLiteral("--csv"), file}}) {
    const Shown s = show(args);
    EXPECT_EQ(s.code, 0) << s.err.toStdString();
    // Only the listing starts with the summary line: 1 header + 10,000 × 2 records = 20001. The
    // CSV run skips this check.
    EXPECT_TRUE(args.size() == 2 || s.out.startsWith(QStringLiteral("FT.DAT, intestazione intervallo: 20001 record\n")));
    EXPECT_EQ(s.out.count(QStringLiteral("CAFFÈ ROSSI")), 10000);
  }
  // RUSAGE_CHILDREN reports the peak of the largest child waited for in this test process, so both
  // calls here are included.
  rusage children{};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
  // ru_maxrss is in kilobytes, so the limit is 200 MB.
  EXPECT_LT(children.ru_maxrss, 200L * 1024) << "peak of " << children.ru_maxrss / 1024 << " MB";
}
