// Prints every user table of an Access file as JSON, read by mdb-reader: a second reader,
// independent of mdbtools, for the files TOVAK writes.
import { readFileSync } from "node:fs";
import MDBReader from "mdb-reader";

const reader = new MDBReader(readFileSync(process.argv[2]));
const out = {
  systemTables: reader.getTableNames({ normalTables: false, systemTables: true }),
  tables: {},
};
for (const name of reader.getTableNames()) {
  const table = reader.getTable(name);
  out.tables[name] = {
    columns: table.getColumns().map((c) => ({
      name: c.name, type: c.type, size: c.size, precision: c.precision, scale: c.scale,
    })),
    rows: table.getData().map((row) =>
      table.getColumnNames().map((n) => (row[n] instanceof Date ? row[n].toISOString() : row[n]))),
  };
}
process.stdout.write(JSON.stringify(out));
