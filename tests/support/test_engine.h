/*
 * Names the database engines a test fixture can be built on.
 */
#pragma once

namespace testsupport {
enum class Engine { Sqlite, Postgresql };
}
