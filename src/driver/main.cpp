// Entry point of korap. The run sequence is not built yet: say so and fail,
// rather than pretend to compute anything.
#include <unistd.h>

int main() {
  static const char message[] = "korap: the run sequence is not built yet\n";
  (void)!::write(2, message, sizeof message - 1);
  return 1;
}
