// The printer commands that run outside a print job's formatting: the printer
// port toggle, Redirect to file and Form Feed.
#pragma once

void TogglePrinterPort();
void RedirectToFile();
void FormFeedCommand();
