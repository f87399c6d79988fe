/*
 * Builds the modes' help messages from lists of lines joined by single CRs, so each empty entry
 * makes a blank line. The between help embeds the shared HTML sample and its address rather than a
 * copy of its own, so all of them stay the same text.
 */
#include "extract/help_texts.h"

#include <QStringList>

namespace plinthor {

QString NumberHelpText() {
    return QStringList{
        "If one of the files has this for content:", "", "A", "B", "C", "D", "E", "F", "G", "",
        "and your input is: 1,3,4", "", "then ", "", "A", "C", "D", "", "will be extracted.", "",
        "The same lines will be extracted throughout all the files you add to the list."}
        .join(u'\r');
}

// Between p and n the first sample text yields "ai" from "spain" and "lai" from "plain", the two
// results the message lists.
QString BetweenHelpText() {
    return QStringList{"If one of the files has this for content:", "", "The rain in spain falls mainly on the plain.",
                       "", "and your input is: ", "p", "n", "", "then ", "", "ai", "lai", "", "will be extracted.", "",
                       "If one of the files has this for content:", "", kBetweenHtmlSample, "",
                       "and your input is: ", "remove=", " target", "", "then ", "", kBetweenHtmlAddress, "",
                       "will be extracted."}
        .join(u'\r');
}

// The poem's indented lines keep their leading spaces in the sample, while the results list them
// without.
QString TextSetHelpText() {
    return QStringList{"A text set is a set of words or characters.",
                       "",
                       "Add what you want to search for into the set by selecting \"Add Text\"",
                       "",
                       "Sample Execution:",
                       "",
                       "Sample File:",
                       "",
                       "A door just opened on a street--",
                       "   I, lost, was passing by--",
                       "An instant 's width of warmth disclosed",
                       "   And wealth, and company.",
                       "",
                       "The door as sudden shut, and I,",
                       "   I, lost, was passing by,--",
                       "Lost doubly, but by contrast most,",
                       "   Enlightening misery.",
                       "",
                       "- Emily Dickinson",
                       "",
                       "Containing Text:",
                       "",
                       "i",
                       "width",
                       "misery",
                       "",
                       "Results:",
                       "",
                       "I, lost, was passing by--",
                       "An instant 's width of warmth disclosed",
                       "The door as suddent shut, and I,",
                       "I, lost, was passing by,--",
                       "Enlightening misery."}
        .join(u'\r');
}

}  // namespace plinthor
