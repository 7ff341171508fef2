// For page tests: the settings and the database of a temporary program folder with one student
// logged on, installed as the program-wide PrgReg and DM while the test runs.
#pragma once

#include "common/OptionsReg.h"
#include "store/DataModule.h"
#include "support/RawSql.h"

#include <QDir>
#include <memory>

struct TStudentDatabase {
    std::unique_ptr<TPrgReg> Settings;
    std::unique_ptr<TDM> Dm;
    int Student = -1;
    bool LoggedOn = false;

    // `folder` must be the program folder already (SetProgramFolder): its "typoria.ini" and its
    // "data" database are used. No student yet.
    void OpenEmpty(const QString& folder) {
        QDir(folder).mkpath(QStringLiteral("data"));
        Settings = std::make_unique<TPrgReg>(folder + QStringLiteral("/typoria.ini"));
        PrgReg = Settings.get();
        Dm = std::make_unique<TDM>(PrgReg);
        Dm->OpenDatabase();
        DM = Dm.get();
    }

    // A new student of no group and no course; returns his ID_STUDENT.
    int AddStudent(const QString& name, const QString& sex) {
        TRecord r = TRawSql{*Dm}.Student().NewRecord();
        r.SetInteger("ID_GROUP", -1);
        r.SetText("NAME", name);
        r.SetInteger("COURSE", -1);
        r.SetText("SEX", sex);
        return TRawSql{*Dm}.Student().Append(r).AsInteger("ID_STUDENT");
    }

    // OpenEmpty, then one new student who is logged on.
    void Open(const QString& folder, const QString& name, const QString& sex) {
        OpenEmpty(folder);
        Student = AddStudent(name, sex);
        LoggedOn = Dm->Logon(-1, Student) == 0;
    }

    // The data module goes before the settings store it may still write to.
    void Close() {
        DM = nullptr;
        Dm.reset();
        PrgReg = nullptr;
        Settings.reset();
    }
};
