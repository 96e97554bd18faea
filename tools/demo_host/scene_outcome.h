// The scenes' failures: each is printed as one line of the scene and counted,
// so that the demo's last line can say whether every scene ran. A refusal a
// scene asks for on purpose is no failure: the scene says it was meant.
#ifndef TESSARAN_DEMO_SCENE_OUTCOME_H
#define TESSARAN_DEMO_SCENE_OUTCOME_H

namespace demo {

// Prints the line (printf form, newline included) and counts a failure.
void Failed(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The failures printed so far.
int Failures();

}  // namespace demo

#endif  // TESSARAN_DEMO_SCENE_OUTCOME_H
