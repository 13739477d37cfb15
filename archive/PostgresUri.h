#pragma once

#include <QString>

// A libpq connection URI as it may be shown: without the password in its user part
// ("postgresql://user:secret@host/db") or in its parameters ("?password=secret",
// "?sslpassword=secret"). A password comes from ~/.pgpass or PGPASSWORD; one written into
// the URI still works, it is only never shown.
QString PostgresUriWithoutPassword(const QString& uri);
