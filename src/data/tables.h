#pragma once

// The stock tables, named once: every statement takes its table from here.
namespace tovak {

inline constexpr char kTblTransaction[] = "\"AA02c\"";  // the movement log
inline constexpr char kTblBalance[] = "\"AA01a\"";      // the balance of now
inline constexpr char kTblYearBalance[] = "\"AA03a\"";  // the weeks' opening snapshots
inline constexpr char kTblOpname[] = "\"AA02d\"";       // the stock opname's counts
inline constexpr char kTblPendingDop[] = "\"AA02f\"";   // DOP lines waiting for their take-over
inline constexpr char kTblPendingSrl[] = "\"AA02h\"";   // SRL lines waiting for their take-over

}  // namespace tovak
