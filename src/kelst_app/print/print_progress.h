#pragma once
// The progress line of a print job: the line in which the window running the job
// says what it prints ("ただ今、…印刷中"). The job's end (EndPrint, before the preview
// window or the question whether to open the PDF comes up) and AbandonPrint clear
// it and forget it: the pages are done by then.

class QLineEdit;

namespace MduPrint_V7 {

void SetProgressLine(QLineEdit* line);

}  // namespace MduPrint_V7
