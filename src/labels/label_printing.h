#pragma once

class LabelReport;
class QPrinter;

// Prints the pages the printer's page range asks for (all when it names none), each on paper
// of its own size in its own orientation. False when the printer could not be started.
bool PrintLabelReport(const LabelReport& report, QPrinter& printer);
