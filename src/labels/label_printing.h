#pragma once

#include "labels/label_print_jobs.h"

class LabelReport;
class QPrinter;

// What the print dialog chose on the printer: its copies, collation and page range (all labels
// when it names none).
LabelPrintChoice PrintDialogChoice(const QPrinter& printer);

// Prints the pages the printer's page range asks for (all when it names none), each on paper
// of its own size in its own orientation. False when the printer could not be started.
bool PrintLabelReport(const LabelReport& report, QPrinter& printer);
