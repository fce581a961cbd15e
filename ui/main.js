// Shell controller: filled in by the header bar's behaviour.
