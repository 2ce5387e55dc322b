// The helper of the kill tests: runs one maintenance operation on a database with the program's
// own code, so that the test can kill it at any moment. Prints "READY" once the database is open
// and "DONE" when the operation has finished.
//
//   maint_killhelper backup|restore|compact|clear|import DATABASE [FILE]
//
// import writes kImportRows products' processes through the spreadsheet import.
//
// DATABASE is a database file, or "pg:NAME" for a database on the test server
// (LANHE_TEST_PGHOST, LANHE_TEST_PGPORT, LANHE_TEST_PGUSER).
#include "core/database.h"
#include "core/dbmaint.h"
#include "maintenance/dataclear.h"
#include "maintenance/importbatch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString op = args.at(1);
    const QString target = args.at(2);
    const QString file = args.size() > 3 ? args.at(3) : QString();
    Database::OpenStatus st;
    if (target.startsWith(QLatin1String("pg:"))) {
        Database::ServerSettings s;
        s.host = qEnvironmentVariable("LANHE_TEST_PGHOST", QStringLiteral("127.0.0.1"));
        s.port = qEnvironmentVariableIntValue("LANHE_TEST_PGPORT")
                     ? qEnvironmentVariableIntValue("LANHE_TEST_PGPORT")
                     : 5432;
        s.user = qEnvironmentVariable("LANHE_TEST_PGUSER", QStringLiteral("postgres"));
        s.database = target.mid(3);
        st = Database::openServer(s);
    } else {
        st = Database::open(target);
    }
    if (!st.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(st.message));
        return 1;
    }
    std::printf("READY\n");
    std::fflush(stdout);
    bool ok = false;
    QString why;
    if (op == QLatin1String("backup")) {
        ok = DbMaint::backup(file, &why);
    } else if (op == QLatin1String("restore")) {
        QString kept;
        ok = DbMaint::restore(file, QFileInfo(file).absolutePath(), &kept, &why) == DbMaint::Restore::Done;
    } else if (op == QLatin1String("compact")) {
        ok = DbMaint::compact(&why);
    } else if (op == QLatin1String("clear")) {
        QList<dataclear::Box> all;
        for (int b = 0; b < dataclear::BoxCount; ++b)
            if (b != dataclear::WageItems)
                all << dataclear::Box(b);
        const dataclear::Outcome out = dataclear::run(all);
        ok = out.ok;
        why = out.error.databaseText;
    } else if (op == QLatin1String("import")) {
        // a sheet of many processes, each product's code its own, through the clerk's whole path
        constexpr int kImportRows = 20000;
        importfile::Sheet sample = excelimport::sampleSheet(excelimport::Processes);
        importfile::Sheet sheet;
        sheet.headers = sample.headers;
        for (int i = 0; i < kImportRows; ++i) {
            QStringList row = sample.rows.first();
            row[0] = QStringLiteral("产品%1").arg(i / 100);
            row[1] = QStringLiteral("%1").arg(i % 100, 2, 10, QLatin1Char('0'));
            sheet.rows << row;
        }
        excelimport::ImportBatch batch(excelimport::Processes);
        QList<excelimport::MappingRow> mapping;
        DbError error;
        int written = 0;
        ok = excelimport::loadMapping(excelimport::Processes, &mapping, &error);
        if (ok) {
            batch.setMapping(mapping);
            ok = batch.convert(sheet) && batch.check(&error) && batch.write(false, false, &written, &error) &&
                 written == kImportRows;
        }
        why = error.databaseText;
    }
    Database::close();
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    std::printf("DONE\n");
    std::fflush(stdout);
    return 0;
}
