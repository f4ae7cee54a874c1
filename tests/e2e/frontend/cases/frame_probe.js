// Reports that a frame of the application's own origin has loaded.
report({frameProbe: location.href});
