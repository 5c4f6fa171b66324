#pragma once
// winefile report and winefile list: what to drink, what the cellar is worth, and the wines
// that pass a few filters, for the terminal, for scripts, on paper and in the supplementary
// information.
//
//   winefile report ready DIR/BASE [--year YYYY] [OUTPUT]
//   winefile report value DIR/BASE [--by type|country|region|vendor|bin|vintage] [--verbose] [OUTPUT]
//   winefile list DIR/BASE [--type T] [--country C] [--region R] [--producer PREFIX]
//                 [--vintage 1990-2000|NV] [--ready [YYYY]] [--bin B]
//                 [--sort producer|vintage|drink-by|value] [--format F] [--print [--lines N]]
//   OUTPUT: --format text|csv|json|ndjson, --print [--lines N], --into-supplement

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "tools/cellar_wines.h"
#include "tools/structured_output.h"

namespace corklore {

// `args` start with "report" or "list". Exit status as every winefile command's: 0 done;
// 1 refused (no printer in the wine file's setup, a supplement that cannot take the
// section, a set in use); 2 bad usage, no such wine file, a printer or output that fails.
int run_report(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err);
int run_list(const std::vector<std::string>& args, Disk& disk, std::ostream& out, std::ostream& err);

// Every wine of the set as JSON or NDJSON, as winefile export --format writes it.
void export_wines_structured(Disk& disk, const std::string& directory, const std::string& base_name, OutputForm form,
                             std::ostream& out);

}  // namespace corklore
