#pragma once

#include <string>

// Fills a new store at `dbPath` with `count` synthetic records as a store room might hold
// them: serial and material numbers of 8 to 16 characters, about 20 technologies and 200
// modules, DOP texts of about 30 characters, notes of 0 to 200 characters with some line
// breaks, quantities with up to four decimals, one record in ten inactive. The same count
// always gives the same records.
void FillSyntheticStore(const std::string& dbPath, int count);
