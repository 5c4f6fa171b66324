#include "tools/export.h"

#include "store/record_layout.h"
#include "store/wine_file_set.h"
#include "tools/csv.h"
#include "tools/formula_guard.h"
#include "tools/wine_csv.h"

namespace corklore {

int export_wines(Disk& disk, const std::string& directory, const std::string& base_name, std::ostream& out,
                 const ExportOptions& options) {
  WineFileSet files(disk, directory, base_name);
  // Reading must not create anything: opening the set would make missing record files.
  for (const char* suffix : {".WNA", ".W", ".WA", ".WPO", ".WAV"})
    if (!WineFileSet::is_valid_base_name(base_name) || !disk.exists(directory, files.file_name(suffix)))
      throw DiskError("the file " + base_name + suffix + " is missing in " + directory);
  files.read_control();  // a control file that cannot be read is a failure, not an empty export
  files.open();
  const WineFileSet::Operation operation(files);  // the disk's presence checked once, not per record
  out << csv::kByteOrderMark << csv::format_record(export_header());
  int count = 0;
  const int records = files.inventory_record_count();
  WineRecord wine;
  for (int n = 1; n <= records && n <= kMaxWineNumber; ++n) {
    files.read_wine(n, wine);
    if (wine.status != 1) continue;
    files.read_tasting(n, wine);
    std::vector<std::string> row = export_row(n, wine);
    if (!options.raw)
      for (std::size_t k = 1; k < row.size(); ++k) row[k] = guarded_cell(std::move(row[k]));
    out << csv::format_record(row);
    ++count;
  }
  files.close();
  return count;
}

}  // namespace corklore
