// Several workstations on one catalogue: clients (threads, each with its own
// connection) browse and edit a generated catalogue (default 100,000 products,
// short sections) on a PostgreSQL server, against the file backend in the same
// run with one client (and with as many clients as the server had, for
// comparison). Each client repeats, for a fixed time: nine product switches
// (the statements the main window runs when a product is picked: the product
// row, its three names, English names, MIMS kinds, forms and agents, and the
// first agent's contacts), then one add (a new product in its own transaction,
// as 新增 writes it). Reports per kind the operations per second of all clients
// together and the 95th percentile latency.
//
// Usage: bench_server [--clients=N] [--seconds=S] [N products]
// The server: VELMORA_BENCH_SERVER, a postgresql:// URI of an empty database
// (the bench creates the tables and copies the catalogue in with `velmora-db
// copy`), or, when it is unset, a throwaway server started the way the tests
// start theirs.

#include "benchmain.h"
#include "catalogue.h"

#include "db/engine.h"
#include "db/statements.h"
#include "maint/maintcommon.h"
#include "pgserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

using namespace velmora;
using namespace velmora::bench;

namespace {

// The MIMS kinds shown beside a product (Chinese page), as the display reads them.
const QString kKindsOfProduct = QStringLiteral(
    "SELECT KindsTable.VelmoKinds FROM VelmoKinds INNER JOIN KindsTable"
    " ON VelmoKinds.MIMSKind_ID = KindsTable.MIMSKind_ID WHERE (((VelmoKinds.Pro_ID)=?)"
    " AND ((KindsTable.LanguageE)=False));");

struct Samples {
    std::vector<double> switches, adds;
    int failures = 0;
    QString lastFailure;
};

// Reads every row of a statement, as a list fill does; returns the first
// column of the first row.
QVariant ReadAll(Database &db, const QString &sql, const Params &params)
{
    auto rs = db.OpenRecordset(sql, params, dbReadOnly);
    QVariant first;
    for (bool atFirst = true; !rs->Eof(); rs->MoveNext(), atFirst = false) {
        for (int i = 0; i < rs->FieldCount(); ++i)
            (void)rs->Value(i);
        if (atFirst)
            first = rs->Value(rs->FieldCount() > 1 ? 1 : 0);
    }
    return first;
}

void SwitchProduct(Database &db, qint32 id)
{
    auto product = db.OpenRecordset(schema::kProductById, {id});
    if (product->Eof())
        return;
    const QVariant common = product->Fields(schema::kCommNameID).Value();
    const QVariant maker = product->Fields(schema::kManuID).Value();
    product->Close();
    ReadAll(db, QStringLiteral("SELECT TOP 1 ProductName FROM ProductName WHERE Pro_ID=?"), {id});
    ReadAll(db, QStringLiteral("SELECT TOP 1 CommonName FROM CommonNames WHERE CommName_ID=?"), {common});
    ReadAll(db, QStringLiteral("SELECT TOP 1 Manufacturer FROM Manufacturer WHERE Manu_ID=?"), {maker});
    ReadAll(db, schema::kENamesOfProduct, {id});
    ReadAll(db, kKindsOfProduct, {id});
    ReadAll(db, schema::kFormsOfProduct, {id});
    const QVariant agent = ReadAll(db, schema::kAgentsOfProduct, {id});
    if (!agent.isNull())
        ReadAll(db, schema::kAgentById, {agent});
}

void AddProduct(Database &db, const QString &name)
{
    Transaction t(db);
    maint::AddRow(db, QStringLiteral("SELECT TOP 1 ProductName,Pro_ID FROM ProductName"), {},
                  {{schema::kProductNameColumn, name}}, schema::kProID);
    t.Commit();
}

Samples RunClient(const QString &location, const QString &password, int products, double seconds, int client)
{
    Samples out;
    std::unique_ptr<Database> db = OpenDatabase(location, password);
    std::mt19937 rng(unsigned(1000 + client));
    std::uniform_int_distribution<int> pick(1, products);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (int op = 0; std::chrono::steady_clock::now() < end; ++op) {
        const bool add = op % 10 == 9;
        try {
            const double ms = TimeMs([&] {
                if (add)
                    AddProduct(*db, QStringLiteral("并发新增%1-%2").arg(client).arg(op));
                else
                    SwitchProduct(*db, pick(rng));
            });
            (add ? out.adds : out.switches).push_back(ms);
        } catch (const DbError &e) {
            ++out.failures;
            out.lastFailure = e.description();
        }
    }
    db->Close();
    return out;
}

double Percentile95(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * 0.95))];
}

struct Result {
    double switchRate = 0, switchP95 = 0, addRate = 0, addP95 = 0;
    int failures = 0;
};

Result RunClients(const QString &location, const QString &password, int products, int clients, double seconds)
{
    std::vector<Samples> samples(static_cast<size_t>(clients));
    std::vector<std::thread> threads;
    std::mutex errorLock;
    std::string error;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            try {
                samples[size_t(c)] = RunClient(location, password, products, seconds, c);
            } catch (const std::exception &e) {
                const std::lock_guard<std::mutex> lock(errorLock);
                error = e.what();
            }
        });
    for (std::thread &t : threads)
        t.join();
    if (!error.empty())
        throw std::runtime_error(error);
    Samples all;
    for (const Samples &s : samples) {
        all.switches.insert(all.switches.end(), s.switches.begin(), s.switches.end());
        all.adds.insert(all.adds.end(), s.adds.begin(), s.adds.end());
        all.failures += s.failures;
        if (!s.lastFailure.isEmpty())
            std::fprintf(stderr, "  a client's last failure: %s\n", qPrintable(s.lastFailure));
    }
    return {double(all.switches.size()) / seconds, Percentile95(all.switches), double(all.adds.size()) / seconds,
            Percentile95(all.adds), all.failures};
}

void Print(const char *what, int clients, const Result &r)
{
    std::printf("%-8s %2d client(s)  switch %8.1f/s  p95 %7.2f ms   add %7.1f/s  p95 %7.2f ms   failed %d\n", what,
                clients, r.switchRate, r.switchP95, r.addRate, r.addP95, r.failures);
    std::fflush(stdout);
}

int IntSwitch(int argc, char **argv, const char *name, int fallback)
{
    const QByteArray prefix = QByteArray("--") + name + '=';
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith(prefix))
            return QByteArray(argv[i]).mid(prefix.size()).toInt();
    return fallback;
}

// Copies the catalogue into the server database with the program's own tool.
void LoadServer(const QString &file, const QString &uri)
{
    QProcess copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_DB_PASSWORD"), QString::fromLatin1(kBenchPassword));
    copy.setProcessEnvironment(env);
    copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    copy.start(QStringLiteral(VELMORA_BIN_DIR "/velmora-db"), {QStringLiteral("copy"), file, uri});
    if (!copy.waitForFinished(-1) || copy.exitStatus() != QProcess::NormalExit || copy.exitCode() != 0)
        throw std::runtime_error("velmora-db copy failed");
}

} // namespace

int main(int argc, char **argv)
{
    const int clients = IntSwitch(argc, argv, "clients", 8);
    const double seconds = IntSwitch(argc, argv, "seconds", 10);
    std::vector<char *> rest;
    for (int i = 0; i < argc; ++i)
        if (!QByteArray(argv[i]).startsWith("--"))
            rest.push_back(argv[i]);
    int restCount = int(rest.size());
    BenchMain main(restCount, rest.data(), "bench_server", {100000});
    return main.ForEachSize([&](int products) {
        double generated = 0;
        const QString cached = CachedCatalogue(products, &generated, nullptr, Sections::Short);
        if (generated > 0)
            std::printf("generated %s in %.1f s\n", qPrintable(cached), generated);

        // The file backend works on a copy, so adds leave the cached file as it was.
        QTemporaryDir work;
        const QString file = QDir(work.path()).filePath(QStringLiteral("velmo.mdb"));
        if (!QFile::copy(cached, file))
            throw std::runtime_error("cannot copy the catalogue");
        const QString password = QString::fromLatin1(kBenchPassword);

        QString uri = qEnvironmentVariable("VELMORA_BENCH_SERVER");
        if (uri.isEmpty()) {
            test::PgServer &server = test::PgServer::instance();
            uri = server.uri(server.newDatabase());
        }
        const double loadMs = TimeMs([&] { LoadServer(cached, uri); });
        std::printf("%d products: copied into the server in %.1f s; %d client(s), %.0f s each run\n", products,
                    loadMs / 1000, clients, seconds);

        Print("file", 1, RunClients(file, password, products, 1, seconds));
        Print("file", clients, RunClients(file, password, products, clients, seconds));
        Print("server", 1, RunClients(uri, password, products, 1, seconds));
        Print("server", clients, RunClients(uri, password, products, clients, seconds));
    });
}
