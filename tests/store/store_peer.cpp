// A second workstation for the store tests: a separate process that opens the same program folder's
// database and logs on, or holds a write transaction open until it is killed.
//   store_peer <program folder> logon <group> <student>   logs on, prints "logon <result>", then waits
//                                                         for a line on stdin (or its end) and logs off
//   store_peer <program folder> logon-once <group> <student>  prints "logon <result>" and exits
//   store_peer <program folder> open                      prints "open ok" or "error <message>"
//   store_peer <program folder> hold <rows>               inserts <rows> netstat rows in one transaction,
//                                                         prints "ready" and waits to be killed
//   store_peer <program folder> hold-for <seconds>        takes the write lock (BEGIN IMMEDIATE), prints
//                                                         "ready", keeps it that long, rolls back, exits
//   store_peer <program folder> hold-exclusive-for <seconds>  the same with a lock that stops readers
//                                                         too (BEGIN EXCLUSIVE; on a server the
//                                                         result tables locked against reads)
//   store_peer <program folder> hold-until-told           as hold-for, but keeps the lock until a line
//   store_peer <program folder> hold-exclusive-until-told     comes on stdin (or its end)
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "store/DataModule.h"
#include "support/RawSql.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    TPrgReg settings(ProgramFolderPath(QStringLiteral("typoria.ini")));
    PrgReg = &settings;
    const std::string cmd = argv[2];
    try {
        TDM dm(PrgReg);
        dm.OpenDatabase();
        if (cmd == "open") {
            std::printf("open ok\n");
            return 0;
        }
        if ((cmd == "logon" || cmd == "logon-once") && argc == 5) {
            const int result = dm.Logon(std::stoi(argv[3]), std::stoi(argv[4]));
            std::printf("logon %d\n", result);
            std::fflush(stdout);
            if (cmd == "logon") {
                std::string line;
                std::getline(std::cin, line);
            }
            dm.CloseDatabase();
            return 0;
        }
        // On a server writers do not stop each other: the holder locks the session tables against
        // writes, which is what a shared folder's write lock does to them.
        const auto lockOut = [&] {
            if (dm.Engine == TDbEngine::PostgreSQL)
                TRawSql(dm).Write(
                    QStringLiteral("LOCK TABLE \"SESSIONS\", \"locks\" IN SHARE ROW EXCLUSIVE MODE"));
        };
        const bool untilTold = (cmd == "hold-until-told" || cmd == "hold-exclusive-until-told") && argc == 3;
        if (((cmd == "hold-for" || cmd == "hold-exclusive-for") && argc == 4) || untilTold) {
            const bool exclusive = cmd == "hold-exclusive-for" || cmd == "hold-exclusive-until-told";
            if (exclusive && dm.Engine == TDbEngine::SQLite)
                TRawSql(dm).Write(QStringLiteral("BEGIN EXCLUSIVE"));
            else
                TRawSql(dm).Begin();
            lockOut();
            if (exclusive && dm.Engine == TDbEngine::PostgreSQL)
                TRawSql(dm).Write(
                    QStringLiteral("LOCK TABLE \"results\", \"netstat\" IN ACCESS EXCLUSIVE MODE"));
            std::printf("ready\n");
            std::fflush(stdout);
            if (untilTold) {
                std::string line;
                std::getline(std::cin, line);
            } else {
                std::this_thread::sleep_for(std::chrono::seconds(std::stoi(argv[3])));
            }
            TRawSql(dm).Rollback();
            std::printf("released\n");
            std::fflush(stdout);
            return 0;
        }
        if (cmd == "hold" && argc == 4) {
            const int rows = std::stoi(argv[3]);
            TRawSql(dm).Begin();
            lockOut();
            for (int i = 0; i < rows; ++i)
                TRawSql(dm).Write(
                    QStringLiteral("INSERT INTO \"netstat\" (\"ID_STUDENT\", \"ID_PRACTICE\", \"KEY\") "
                                   "VALUES (?, ?, ?)"),
                    {1, i / 80 + 1, i % 80 + 33});
            std::printf("ready\n");
            std::fflush(stdout);
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    } catch (const std::exception& e) {
        std::printf("error %s\n", e.what());
        return 1;
    }
    return 2;
}
