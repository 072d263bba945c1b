#pragma once

// The database client library sets up its process-wide state on its first attach, and that
// includes handlers of its own for SIGINT and SIGTERM, which stop the connections and leave
// the program running. Called once at start, before anything is open, it makes the library
// do that now (by an attach to a path that cannot exist, which fails at once), so that the
// program's own handlers, installed after it, stay in place.
void IniciarClienteBanco();
