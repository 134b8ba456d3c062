/*
 * Each shown Shell query returns one of the public fields, so a test sets a field before acting
 * and reads the record afterwards. The window's requests are recorded instead of carried out.
 * setProjectModified counts into modified, the Window-menu edits change windowMenu, askTitle keeps
 * the caption it was given, and the show, close and focus calls append their own names to calls.
 */
#pragma once

#include "common/shell.h"

#include <QStringList>
#include <optional>

// A stand-in for the main window in window tests: plain state to set, and a
// record of what the window asked of it.
class TestShell : public Shell {
  public:
    int32_t handle = 0;
    QString start;
    QString project;
    KeyValueList keys;
    int modified = 0;
    QStringList windowMenu; // captions of the Window menu entries, in order
    std::optional<QString> titleAnswer;
    QString titleAsked;
    QStringList catalogLines;
    QList<QPair<QString, QString>> spez;
    QStringList calls; // showVarlist, closeVarlist, ...
    QList<QIcon> icons;
    std::array<uint16_t, 256> table{};
    uint16_t plug = 0;
    QWidget* graphDialog = nullptr;
    bool engineeringMode = false;

    int32_t portHandle() const override { return handle; }
    // Only a positive handle counts as open, so the default 0 and any negative value read as
    // closed.
    bool portOpen() const override { return handle > 0; }
    uint16_t plugCode() const override { return plug; }
    const std::array<uint16_t, 256>& addressTable() const override { return table; }
    QString startFolder() const override { return start; }
    QString projectFolder() const override { return project; }
    KeyValueList& projectKeys() override { return keys; }
    void setProjectModified() override { ++modified; }
    // Every entry equal to the old caption is renamed, duplicates included.
    void renameWindowEntries(const QString& oldCaption, const QString& newCaption) override {
        for (QString& c : windowMenu)
            if (c == oldCaption)
                c = newCaption;
    }
    // Only the first matching entry is removed, and an absent caption changes nothing.
    void removeWindowEntry(const QString& caption) override {
        const qsizetype i = windowMenu.indexOf(caption);
        if (i >= 0)
            windowMenu.removeAt(i);
    }
    std::optional<QString> askTitle(const QString& current) override {
        titleAsked = current;
        // Leaving titleAnswer empty gives the window no title back.
        return titleAnswer;
    }
    const QStringList& catalog() const override { return catalogLines; }
    // Names match regardless of case and the first matching pair wins, so "N_IST" finds an entry
    // stored as "n_ist".
    std::optional<QString> spezLookup(const QString& name) const override {
        for (const auto& [n, v] : spez)
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return v;
        return std::nullopt;
    }
    bool engineering() const override { return engineeringMode; }
    void showVarlist() override { calls << "showVarlist"; }
    void closeVarlist() override { calls << "closeVarlist"; }
    void showZuvarlist() override { calls << "showZuvarlist"; }
    void showSpezlist() override { calls << "showSpezlist"; }
    void showUnits() override { calls << "showUnits"; }
    void focusMain() override { calls << "focusMain"; }
    void closeMain() override { calls << "closeMain"; }
    const QList<QIcon>& imageList() const override { return icons; }
    QWidget* graphSettingsDialog() override { return graphDialog; }
};
