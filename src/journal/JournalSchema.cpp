/*
 * Supplies one SQL script that creates the journal's tables and sets the schema version, meant to
 * run as a single batch.
 */
#include "journal/JournalSchema.h"

// The version number below must equal kJournalSchemaVersion.
static_assert(kJournalSchemaVersion == 2, "update the PRAGMA in journalSchemaSql");

const char* journalSchemaSql()
{
    // IF NOT EXISTS makes the script harmless on a journal that already has its tables, and the
    // CHECK lets the recording table hold at most one row, with id 1.
    return "CREATE TABLE IF NOT EXISTS reading ("
           " pos INTEGER PRIMARY KEY, record_no INTEGER, time_stamp TEXT NOT NULL,"
           " channel TEXT NOT NULL, value TEXT NOT NULL, unit TEXT NOT NULL,"
           " judge TEXT NOT NULL, row_state INTEGER NOT NULL);"
           "CREATE TABLE IF NOT EXISTS change_list ("
           " seq INTEGER PRIMARY KEY, a INTEGER NOT NULL, b INTEGER NOT NULL,"
           " c INTEGER NOT NULL, count INTEGER NOT NULL);"
           "CREATE TABLE IF NOT EXISTS recording ("
           " id INTEGER PRIMARY KEY CHECK (id = 1), next_record_no INTEGER NOT NULL,"
           " record_count INTEGER NOT NULL, started TEXT NOT NULL, ended TEXT NOT NULL);"
           "PRAGMA user_version = 2;";
}
